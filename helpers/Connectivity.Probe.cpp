#include "helpers/Connectivity.Probe.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace {

// curl_global_init must not race with itself; a function-local static runs it
// exactly once, whichever thread asks first.
bool CurlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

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

using TClock = std::chrono::steady_clock;

// libcurl has no limit that starts when the connection is up, so the response
// limit is kept here: the clock restarts for every request of a redirect chain.
struct TResponseClock
{
    TClock::time_point connectedAt{};
    bool connected = false;

    bool Expired() const
    {
        return connected &&
               TClock::now() - connectedAt >= std::chrono::milliseconds(TConnectivityProbe::ResponseTimeoutMs);
    }
};

// Called once the connection of the next request is usable, before it is sent.
int OnConnected(void *clientp, char *, char *, int, int)
{
    auto *clock = static_cast<TResponseClock *>(clientp);
    clock->connectedAt = TClock::now();
    clock->connected = true;
    return CURL_PREREQFUNC_OK;
}

int OnProgress(void *clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const TResponseClock *>(clientp)->Expired() ? 1 : 0;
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

bool Configure(CURL *handle, const QByteArray &url, curl_slist *pinned, TResponseClock *clock)
{
    const auto set = [handle](CURLoption option, auto value) {
        return curl_easy_setopt(handle, option, value) == CURLE_OK;
    };
    return set(CURLOPT_URL, url.constData()) && set(CURLOPT_NOBODY, 1L) && set(CURLOPT_NOSIGNAL, 1L) &&
           set(CURLOPT_PROTOCOLS_STR, "http,https") && set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https") &&
           set(CURLOPT_FOLLOWLOCATION, 1L) && set(CURLOPT_MAXREDIRS, TConnectivityProbe::MaxRedirects) &&
           set(CURLOPT_CONNECTTIMEOUT_MS, TConnectivityProbe::ConnectTimeoutMs) &&
           set(CURLOPT_PREREQFUNCTION, &OnConnected) && set(CURLOPT_PREREQDATA, static_cast<void *>(clock)) &&
           set(CURLOPT_XFERINFOFUNCTION, &OnProgress) && set(CURLOPT_XFERINFODATA, static_cast<void *>(clock)) &&
           set(CURLOPT_NOPROGRESS, 0L) && set(CURLOPT_WRITEFUNCTION, &Discard) &&
           (!pinned || set(CURLOPT_RESOLVE, pinned)) &&
           // One deadline over the whole exchange, every redirect included:
           // the response clock above restarts on each hop.
           set(CURLOPT_TIMEOUT_MS, TConnectivityProbe::ConnectTimeoutMs + TConnectivityProbe::ResponseTimeoutMs) &&
           LeaveStalledResolver(handle);
}

// libcurl's own messages are English: the report and the panel speak pt-BR.
QString ErrorText(CURLcode code)
{
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: // the response limit above
        return QStringLiteral("sem resposta em %1 s").arg(TConnectivityProbe::ResponseTimeoutMs / 1000);
    case CURLE_OPERATION_TIMEDOUT:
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

TConnectivityProbe::TAnswer TConnectivityProbe::Head(const QByteArray &AUrl, const QByteArray &APinned)
{
    TAnswer answer;
    try {
        if (!CurlReady())
            return answer;
        const TCurlEasy handle(curl_easy_init());
        if (!handle)
            return answer;
        const TCurlSlist pinned(APinned.isEmpty() ? nullptr : curl_slist_append(nullptr, APinned.constData()));
        if (!APinned.isEmpty() && !pinned)
            return answer;
        TResponseClock clock;
        if (!Configure(handle.get(), AUrl, pinned.get(), &clock))
            return answer;
        const CURLcode code = curl_easy_perform(handle.get());
        long status = 0;
        if (curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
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
        if (code != CURLE_OK)
            answer.Error = ErrorText(code);
    } catch (...) {
        answer = TAnswer{};
    }
    return answer;
}
