#pragma once

#include <curl/curl.h>

#include <chrono>

// The connectivity check's HEAD over libcurl, free of Qt: the program runs it
// in a short-lived process of its own where it can (the libraries libcurl
// brings, OpenSSL's among them, stay loaded for good once used), and in its
// own process elsewhere.
namespace ConnectivityExchange {

constexpr long ConnectTimeoutMs = 2000;  // name resolution + TCP
constexpr long ResponseTimeoutMs = 2000; // from the established connection
constexpr long MaxRedirects = 5;
// The whole exchange, every hop included.
constexpr long OverallTimeoutMs = ConnectTimeoutMs + ResponseTimeoutMs;
// How often a wait looks whether the check is called off.
constexpr long StopLookMs = 50;

using TClock = std::chrono::steady_clock;

// Which of the check's limits ran out.
enum class TLimit { None = 0, Connect = 1, Response = 2, Overall = 3 };

struct TResult
{
    // False when no transfer was tried: libcurl could not start, or no time
    // was left.
    bool Performed = false;
    CURLcode Code = CURLE_FAILED_INIT;
    long Status = 0; // the last answer's code, 0 when none came
    TLimit Expired = TLimit::None;
};

// One HEAD to AUrl (encoded): http and https only, at most MaxRedirects
// followed, the limits above kept to the millisecond on our own clock from
// AStarted, no body kept, no signals. APinned, when not null, is a libcurl
// resolve entry ("host:port:address") for the first hop. AStopping is asked
// every StopLookMs; true ends the exchange with CURLE_ABORTED_BY_CALLBACK.
// Never throws.
TResult Run(const char *AUrl, const char *APinned, TClock::time_point AStarted, bool (*AStopping)());

} // namespace ConnectivityExchange
