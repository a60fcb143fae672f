#pragma once

#include "helpers/Connectivity.Exchange.h"

#include <QByteArray>

// Where the check's exchange runs. On Linux in the probe process
// (`quillmar-probe`, found as the program's other helpers are, or through
// QUILLMAR_PROBE_PATH), which is ended at once when the program ends or the
// exchange runs past its deadline; elsewhere in the program's own process,
// with libcurl linked. Both give up as soon as the program ends.
namespace ConnectivityRunner {

ConnectivityExchange::TResult Exchange(const QByteArray &AUrl, const QByteArray &APinned,
                                       ConnectivityExchange::TClock::time_point AStarted);

} // namespace ConnectivityRunner
