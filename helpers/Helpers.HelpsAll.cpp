/*
 * Answers the yes/no connectivity question: both forms send one HEAD to the configured address
 * through TConnectivityProbe. Only an Answered outcome with status 204 counts as online.
 */
#include "helpers/Helpers.HelpsAll.h"

#include "config/Settings.h"
#include "helpers/Connectivity.Probe.h"
#include "platform/BackgroundJobs.h"

// --- Connectivity -------------------------------------------------------------

namespace {

bool Answers204(const QByteArray &AUrl)
{
    const TConnectivityProbe::TAnswer answer = TConnectivityProbe::Head(AUrl);
    // A 204 reached through redirects counts; a chain stopped at the redirect limit does not,
    // whatever its last status.
    return answer.Outcome == TConnectivityProbe::TOutcome::Answered && answer.Status == 204;
}

} // namespace

bool THelpsAll::CheckInternet()
{
    return Answers204(Settings::ConnectivityUrl().toUtf8());
}

void THelpsAll::CheckInternetAsync(QObject *AContext, std::function<void(bool AOnline)> ADone)
{
    // The address as it is now, read on the caller's thread.
    const QByteArray url = Settings::ConnectivityUrl().toUtf8();
    TBackgroundJobs::Run<bool>(
        AContext, [url] { return Answers204(url); }, std::move(ADone));
}
