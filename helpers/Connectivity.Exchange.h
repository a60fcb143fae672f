#pragma once

#include "helpers/Connectivity.Limits.h"

#include <curl/curl.h>

// The connectivity check's HEAD over libcurl, free of Qt: the program runs it
// in a short-lived process of its own where it can (the libraries libcurl
// brings, OpenSSL's among them, stay loaded for good once used), and in its
// own process elsewhere.
namespace ConnectivityExchange {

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
