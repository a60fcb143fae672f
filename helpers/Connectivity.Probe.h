#pragma once

#include "helpers/Connectivity.Limits.h"

#include <QByteArray>
#include <QString>

// One HEAD to a connectivity address over libcurl, with the connectivity
// check's rules: http and https only, at most 5 redirects followed, a
// connect limit covering name and TCP, a response limit that restarts on
// every hop, one deadline over the whole exchange, no body kept, no signals.
// The limits are kept to the millisecond on our own clock, and the exchange
// gives up as soon as the program ends. Shared by the yes/no check and the
// richer verdict. Never throws. (The exchange itself: Connectivity.Exchange;
// where it runs: Connectivity.Runner.)
class TConnectivityProbe
{
public:
    TConnectivityProbe() = delete;

    static constexpr long ConnectTimeoutMs = ConnectivityExchange::ConnectTimeoutMs;   // name resolution + TCP
    static constexpr long ResponseTimeoutMs = ConnectivityExchange::ResponseTimeoutMs; // from the established connection
    static constexpr long MaxRedirects = ConnectivityExchange::MaxRedirects;
    // The whole exchange, every hop included.
    static constexpr long OverallTimeoutMs = ConnectivityExchange::OverallTimeoutMs;
    // How often a wait looks whether the program is ending.
    static constexpr long StopLookMs = ConnectivityExchange::StopLookMs;

    using TClock = ConnectivityExchange::TClock;

    enum class TOutcome {
        Answered,         // an answer came; Status holds its code
        TooManyRedirects, // the chain went on past the limit; Status is the last hop's
        NoName,           // a name on the way did not resolve
        Failed,           // no answer: refused, timed out, cut off, or libcurl could not start
    };

    struct TAnswer
    {
        TOutcome Outcome = TOutcome::Failed;
        long Status = 0; // 0 when no answer came
        QString Error;   // why no answer came, in pt-BR
    };

    // AUrl as bytes (encoded). APinned, when given, is a libcurl resolve
    // entry ("host:port:address") so the first hop uses an address already
    // looked up instead of asking the resolver again. AStarted, when given,
    // is when the check began (a lookup before it counts against the first
    // hop's connect limit and the overall deadline).
    static TAnswer Head(const QByteArray &AUrl, const QByteArray &APinned = {}, TClock::time_point AStarted = {});
};
