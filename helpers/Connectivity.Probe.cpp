#include "helpers/Connectivity.Probe.h"

#include "platform/BackgroundJobs.h"
#include "platform/CurlLibrary.h"

#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// libcurl's entry points for the check running on this thread, which holds
// the library loaded (TCurlLease) from its start to its end.
thread_local const TCurlApi *t_curl = nullptr;

const TCurlApi &Curl()
{
    return *t_curl;
}

struct TCurlEasyDeleter
{
    void operator()(CURL *handle) const noexcept { Curl().easy_cleanup(handle); }
};
using TCurlEasy = std::unique_ptr<CURL, TCurlEasyDeleter>;

struct TCurlSlistDeleter
{
    void operator()(curl_slist *list) const noexcept { Curl().slist_free_all(list); }
};
using TCurlSlist = std::unique_ptr<curl_slist, TCurlSlistDeleter>;

using TClock = TConnectivityProbe::TClock;
using std::chrono::milliseconds;

struct TCurlMultiDeleter
{
    void operator()(CURLM *multi) const noexcept { Curl().multi_cleanup(multi); }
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
        const TClock::time_point hop = connected ? connectedAt + milliseconds(TConnectivityProbe::ResponseTimeoutMs)
                                                 : hopStarted + milliseconds(TConnectivityProbe::ConnectTimeoutMs);
        return (std::min)(hop, started + milliseconds(TConnectivityProbe::OverallTimeoutMs));
    }

    // Which limit ran out, in the report's words.
    QString Expired(TClock::time_point now) const
    {
        if (now >= started + milliseconds(TConnectivityProbe::OverallTimeoutMs))
            return QStringLiteral("sem resposta completa em %1 s").arg(TConnectivityProbe::OverallTimeoutMs / 1000);
        if (connected)
            return QStringLiteral("sem resposta em %1 s").arg(TConnectivityProbe::ResponseTimeoutMs / 1000);
        return QStringLiteral("sem conexão em %1 s").arg(TConnectivityProbe::ConnectTimeoutMs / 1000);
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
    return Curl().easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
#else
    (void)handle;
    return true;
#endif
}

bool Configure(CURL *handle, const QByteArray &url, curl_slist *pinned, TLimits *limits, long overallMs)
{
    const auto set = [handle](CURLoption option, auto value) {
        return Curl().easy_setopt(handle, option, value) == CURLE_OK;
    };
    return set(CURLOPT_URL, url.constData()) && set(CURLOPT_NOBODY, 1L) && set(CURLOPT_NOSIGNAL, 1L) &&
           set(CURLOPT_PROTOCOLS_STR, "http,https") && set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https") &&
           set(CURLOPT_FOLLOWLOCATION, 1L) && set(CURLOPT_MAXREDIRS, TConnectivityProbe::MaxRedirects) &&
           set(CURLOPT_CONNECTTIMEOUT_MS, TConnectivityProbe::ConnectTimeoutMs) &&
           set(CURLOPT_PREREQFUNCTION, &OnConnected) && set(CURLOPT_PREREQDATA, static_cast<void *>(limits)) &&
           set(CURLOPT_HEADERFUNCTION, &OnHeader) && set(CURLOPT_HEADERDATA, static_cast<void *>(limits)) &&
           set(CURLOPT_WRITEFUNCTION, &Discard) && (!pinned || set(CURLOPT_RESOLVE, pinned)) &&
           // libcurl's own deadline as well; ours (TLimits) is the exact one.
           set(CURLOPT_TIMEOUT_MS, overallMs) && LeaveStalledResolver(handle);
}

// Runs the exchange until it ends, a limit runs out or the program ends.
// Returns libcurl's result for the transfer.
CURLcode Perform(CURLM *multi, CURL *handle, const TLimits &limits)
{
    if (Curl().multi_add_handle(multi, handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode code = CURLE_OPERATION_TIMEDOUT;
    for (;;) {
        int running = 0;
        if (Curl().multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg *message = Curl().multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                    code = message->data.result;
            }
            break;
        }
        const TClock::time_point now = TClock::now();
        const TClock::time_point deadline = limits.Deadline();
        if (now >= deadline)
            break;
        if (TBackgroundJobs::Stopping()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Wake for the socket, for libcurl's own timers, for our deadline,
        // and often enough to see the program ending.
        long wait = long(std::chrono::ceil<milliseconds>(deadline - now).count());
        long curlWait = -1;
        if (Curl().multi_timeout(multi, &curlWait) == CURLM_OK && curlWait >= 0)
            wait = (std::min)(wait, curlWait);
        wait = std::clamp(wait, 0L, TConnectivityProbe::StopLookMs);
        if (Curl().multi_poll(multi, nullptr, 0, int(wait), nullptr) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
    }
    Curl().multi_remove_handle(multi, handle);
    return code;
}

// libcurl's own messages are English: the report and the panel speak pt-BR.
QString ErrorText(CURLcode code)
{
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: // the response limit above
        return QStringLiteral("sem resposta em %1 s").arg(TConnectivityProbe::ResponseTimeoutMs / 1000);
    case CURLE_OPERATION_TIMEDOUT: // told by the limit that ran out, see Head
        return QStringLiteral("tempo esgotado sem resposta");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("conexão recusada ou servidor inalcançável");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("não foi possível resolver o nome do servidor");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("não foi possível resolver o nome do proxy");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("falha na conexão segura (TLS)");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("certificado do servidor não confiável");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("o servidor fechou a conexão sem responder");
    case CURLE_SEND_ERROR:
        return QStringLiteral("erro ao enviar dados");
    case CURLE_RECV_ERROR:
        return QStringLiteral("conexão interrompida ao receber dados");
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("resposta inválida do servidor");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("protocolo não permitido (só http e https)");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("endereço inválido");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("redirecionamentos demais");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("memória insuficiente");
    default:
        return QStringLiteral("falha na transferência (código %1 do libcurl)").arg(int(code));
    }
}

} // namespace

TConnectivityProbe::TAnswer TConnectivityProbe::Head(const QByteArray &AUrl, const QByteArray &APinned,
                                                     TClock::time_point AStarted)
{
    TAnswer answer;
    try {
        // Loaded for this check, and unloaded when no other check runs. Not
        // loaded or not initialised, the check fails like an unreachable address.
        TCurlLease curl;
        if (!curl.Api())
            return answer;
        t_curl = curl.Api();
        const auto release = qScopeGuard([] { t_curl = nullptr; });
        TLimits limits;
        limits.started = AStarted == TClock::time_point{} ? TClock::now() : AStarted;
        limits.hopStarted = limits.started;
        const long leftMs = long(
            std::chrono::duration_cast<milliseconds>(limits.started + milliseconds(OverallTimeoutMs) - TClock::now())
                .count());
        if (leftMs <= 0)
            return answer;
        const TCurlEasy handle(Curl().easy_init());
        const TCurlMulti multi(Curl().multi_init());
        if (!handle || !multi)
            return answer;
        const TCurlSlist pinned(APinned.isEmpty() ? nullptr : Curl().slist_append(nullptr, APinned.constData()));
        if (!APinned.isEmpty() && !pinned)
            return answer;
        if (!Configure(handle.get(), AUrl, pinned.get(), &limits, leftMs))
            return answer;
        const CURLcode code = Perform(multi.get(), handle.get(), limits);
        // Given up on (a limit, the program ending, a failure of libcurl's
        // own) while a hop had no connection yet, its name lookup may still
        // run in libcurl's resolver thread: the library must stay.
        if (!limits.connected && (code == CURLE_OPERATION_TIMEDOUT || code == CURLE_ABORTED_BY_CALLBACK ||
                                  code == CURLE_FAILED_INIT || code == CURLE_OUT_OF_MEMORY))
            curl.KeepLoaded();
        long status = 0;
        if (Curl().easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
            status = 0;
        answer.Status = status;
        if (code == CURLE_OK && status != 0)
            answer.Outcome = TOutcome::Answered;
        else if (code == CURLE_TOO_MANY_REDIRECTS && status != 0)
            answer.Outcome = TOutcome::TooManyRedirects;
        else if (code == CURLE_COULDNT_RESOLVE_HOST)
            answer.Outcome = TOutcome::NoName;
        else
            answer.Outcome = TOutcome::Failed;
        if (code == CURLE_OPERATION_TIMEDOUT)
            answer.Error = limits.Expired(TClock::now());
        else if (code != CURLE_OK)
            answer.Error = ErrorText(code);
    } catch (...) {
        answer = TAnswer{};
    }
    return answer;
}
