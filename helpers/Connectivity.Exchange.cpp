#include "helpers/Connectivity.Exchange.h"

#include <algorithm>
#include <memory>

namespace ConnectivityExchange {
namespace {

using std::chrono::milliseconds;

struct TCurlEasyDeleter
{
    void operator()(CURL *handle) const noexcept { curl_easy_cleanup(handle); }
};
using TCurlEasy = std::unique_ptr<CURL, TCurlEasyDeleter>;

struct TCurlSlistDeleter
{
    void operator()(curl_slist *list) const noexcept { curl_slist_free_all(list); }
};
using TCurlSlist = std::unique_ptr<curl_slist, TCurlSlistDeleter>;

struct TCurlMultiDeleter
{
    void operator()(CURLM *multi) const noexcept { curl_multi_cleanup(multi); }
};
using TCurlMulti = std::unique_ptr<CURLM, TCurlMultiDeleter>;

// The check's limits, kept on our own clock: libcurl looks at its timeouts
// only when it wakes, which after a redirect or in a silent wait may be a
// second late. Every hop gets the connect limit (name and TCP) until its
// connection is usable, then the response limit until its answer's headers
// have ended; one deadline covers the whole exchange.
struct TLimits
{
    TClock::time_point started{};
    TClock::time_point hopStarted{};
    TClock::time_point connectedAt{};
    bool connected = false;

    TClock::time_point Deadline() const
    {
        const TClock::time_point hop =
            connected ? connectedAt + milliseconds(ResponseTimeoutMs) : hopStarted + milliseconds(ConnectTimeoutMs);
        return (std::min)(hop, started + milliseconds(OverallTimeoutMs));
    }

    TLimit Expired(TClock::time_point now) const
    {
        if (now >= started + milliseconds(OverallTimeoutMs))
            return TLimit::Overall;
        return connected ? TLimit::Response : TLimit::Connect;
    }
};

// Called once the connection of the next request is usable, before it is sent.
int OnConnected(void *clientp, char *, char *, int, int)
{
    auto *limits = static_cast<TLimits *>(clientp);
    limits->connectedAt = TClock::now();
    limits->connected = true;
    return CURL_PREREQFUNC_OK;
}

// Every header line of every answer; the empty line ends an answer, and the
// next hop (after a redirect) starts with a connection to make.
size_t OnHeader(char *data, size_t size, size_t count, void *userdata)
{
    const size_t length = size * count;
    if ((length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n')) {
        auto *limits = static_cast<TLimits *>(userdata);
        limits->hopStarted = TClock::now();
        limits->connected = false;
    }
    return length;
}

// A HEAD has no body, but a misbehaving server may still send one: never let
// libcurl's default writer print it.
size_t Discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// A name server that never answers keeps the resolver thread in the system's
// lookup for up to its own limit (10 s and more); the check must not wait
// for it at clean-up. The thread ends by itself once the lookup gives up.
bool LeaveStalledResolver(CURL *handle)
{
#if LIBCURL_VERSION_NUM >= 0x075700 // 7.87.0
    return curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
#else
    (void)handle;
    return true;
#endif
}

bool Configure(CURL *handle, const char *url, curl_slist *pinned, TLimits *limits, long overallMs)
{
    const auto set = [handle](CURLoption option, auto value) { return curl_easy_setopt(handle, option, value) == CURLE_OK; };
    return set(CURLOPT_URL, url) && set(CURLOPT_NOBODY, 1L) && set(CURLOPT_NOSIGNAL, 1L) &&
           set(CURLOPT_PROTOCOLS_STR, "http,https") && set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https") &&
           set(CURLOPT_FOLLOWLOCATION, 1L) && set(CURLOPT_MAXREDIRS, MaxRedirects) &&
           set(CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs) && set(CURLOPT_PREREQFUNCTION, &OnConnected) &&
           set(CURLOPT_PREREQDATA, static_cast<void *>(limits)) && set(CURLOPT_HEADERFUNCTION, &OnHeader) &&
           set(CURLOPT_HEADERDATA, static_cast<void *>(limits)) && set(CURLOPT_WRITEFUNCTION, &Discard) &&
           (!pinned || set(CURLOPT_RESOLVE, pinned)) &&
           // libcurl's own deadline as well; ours (TLimits) is the exact one.
           set(CURLOPT_TIMEOUT_MS, overallMs) && LeaveStalledResolver(handle);
}

// Runs the exchange until it ends, a limit runs out or it is called off.
// Returns libcurl's result for the transfer.
CURLcode Perform(CURLM *multi, CURL *handle, const TLimits &limits, bool (*stopping)())
{
    if (curl_multi_add_handle(multi, handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode code = CURLE_OPERATION_TIMEDOUT;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                    code = message->data.result;
            }
            break;
        }
        const TClock::time_point now = TClock::now();
        const TClock::time_point deadline = limits.Deadline();
        if (now >= deadline)
            break;
        if (stopping && stopping()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Wake for the socket, for libcurl's own timers, for our deadline,
        // and often enough to see the check called off.
        long wait = long(std::chrono::ceil<milliseconds>(deadline - now).count());
        long curlWait = -1;
        if (curl_multi_timeout(multi, &curlWait) == CURLM_OK && curlWait >= 0)
            wait = (std::min)(wait, curlWait);
        wait = std::clamp(wait, 0L, StopLookMs);
        if (curl_multi_poll(multi, nullptr, 0, int(wait), nullptr) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
    }
    curl_multi_remove_handle(multi, handle);
    return code;
}

} // namespace

TResult Run(const char *AUrl, const char *APinned, TClock::time_point AStarted, bool (*AStopping)())
{
    TResult result;
    try {
        // curl_global_init must not race with itself: a function-local static
        // runs it exactly once, whichever thread asks first.
        static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!ready)
            return result;
        TLimits limits;
        limits.started = AStarted;
        limits.hopStarted = limits.started;
        const long leftMs = long(
            std::chrono::duration_cast<milliseconds>(limits.started + milliseconds(OverallTimeoutMs) - TClock::now())
                .count());
        if (leftMs <= 0)
            return result;
        const TCurlEasy handle(curl_easy_init());
        const TCurlMulti multi(curl_multi_init());
        if (!handle || !multi)
            return result;
        const TCurlSlist pinned(APinned && *APinned ? curl_slist_append(nullptr, APinned) : nullptr);
        if (APinned && *APinned && !pinned)
            return result;
        if (!Configure(handle.get(), AUrl, pinned.get(), &limits, leftMs))
            return result;
        result.Code = Perform(multi.get(), handle.get(), limits, AStopping);
        result.Performed = true;
        if (curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &result.Status) != CURLE_OK)
            result.Status = 0;
        if (result.Code == CURLE_OPERATION_TIMEDOUT)
            result.Expired = limits.Expired(TClock::now());
    } catch (...) {
        result = TResult{};
    }
    return result;
}

} // namespace ConnectivityExchange
