#pragma once

#include <QByteArray>
#include <QString>

// One HEAD to a connectivity address over libcurl, with the connectivity
// check's rules: http and https only, at most 5 redirects followed, a
// connect limit covering name and TCP, a response limit that restarts on
// every hop, one deadline over the whole exchange, no body kept, no signals.
// Shared by the yes/no check and the richer verdict. Never throws.
class TConnectivityProbe
{
public:
    TConnectivityProbe() = delete;

    static constexpr long ConnectTimeoutMs = 2000;  // name resolution + TCP
    static constexpr long ResponseTimeoutMs = 2000; // from the established connection
    static constexpr long MaxRedirects = 5;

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
    // looked up instead of asking the resolver again.
    static TAnswer Head(const QByteArray &AUrl, const QByteArray &APinned = {});
};
