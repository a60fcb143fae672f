#include "helpers/Helpers.HelpsAll.h"

#include "config/Settings.h"
#include "helpers/Connectivity.Probe.h"

// --- Connectivity -------------------------------------------------------------

bool THelpsAll::CheckInternet()
{
    const TConnectivityProbe::TAnswer answer = TConnectivityProbe::Head(Settings::ConnectivityUrl().toUtf8());
    return answer.Outcome == TConnectivityProbe::TOutcome::Answered && answer.Status == 204;
}
