/*
 * Runs the exchange in this process, passing an empty pinned entry as null and asking
 * TBackgroundJobs::Stopping whether to give up.
 */
#include "helpers/Connectivity.Runner.h"

#include "platform/BackgroundJobs.h"

ConnectivityExchange::TResult ConnectivityRunner::Exchange(const QByteArray &AUrl, const QByteArray &APinned,
                                                           ConnectivityExchange::TClock::time_point AStarted)
{
    return ConnectivityExchange::Run(AUrl.constData(), APinned.isEmpty() ? nullptr : APinned.constData(), AStarted,
                                     &TBackgroundJobs::Stopping);
}
