/*
 * Turns the runner's raw exchange result into the probe's answer. Head fixes the start time and
 * hands the URL and pinned entry to ConnectivityRunner::Exchange. It then sorts the libcurl code
 * and status into one of four outcomes and, for any failure, a pt-BR reason. ExpiredText words a
 * timeout by the limit that ran out; ErrorText covers the other libcurl codes.
 */
#include "helpers/Connectivity.Probe.h"

#include "helpers/Connectivity.Runner.h"

namespace {

using ConnectivityExchange::TLimit;

// Which limit ran out, in the report's words.
QString ExpiredText(TLimit limit)
{
    // Overall and Response have their own wording; Connect and None share the connect text below,
    // so a timeout with no limit recorded reads as a connect failure.
    switch (limit) {
    case TLimit::Overall:
        return QStringLiteral("sem resposta completa em %1 s").arg(TConnectivityProbe::OverallTimeoutMs / 1000);
    case TLimit::Response:
        return QStringLiteral("sem resposta em %1 s").arg(TConnectivityProbe::ResponseTimeoutMs / 1000);
    case TLimit::Connect:
    case TLimit::None:
        break;
    }
    // With ConnectTimeoutMs at 2000 this reads "sem conexão em 2 s".
    return QStringLiteral("sem conexão em %1 s").arg(TConnectivityProbe::ConnectTimeoutMs / 1000);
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
        // Any code not listed still reaches the report, as its number.
        return QStringLiteral("falha na transferência (código %1 do libcurl)").arg(int(code));
    }
}

} // namespace

TConnectivityProbe::TAnswer TConnectivityProbe::Head(const QByteArray &AUrl, const QByteArray &APinned,
                                                     TClock::time_point AStarted)
{
    TAnswer answer;
    try {
        // A default-built AStarted stands for "now", so the limits then run from this call; a
        // caller's earlier start makes a lookup done before it count against them.
        const ConnectivityExchange::TResult result =
            ConnectivityRunner::Exchange(AUrl, APinned, AStarted == TClock::time_point{} ? TClock::now() : AStarted);
        // Not tried (libcurl or the probe could not start, or no time was
        // left): the check fails like an unreachable address.
        if (!result.Performed)
            return answer;
        const CURLcode code = result.Code;
        const long status = result.Status;
        answer.Status = status;
        // Answered needs a status as well as CURLE_OK, so a transfer that ends with no answer line
        // counts as Failed; a too-many-redirects chain keeps the last hop's status.
        if (code == CURLE_OK && status != 0)
            answer.Outcome = TOutcome::Answered;
        else if (code == CURLE_TOO_MANY_REDIRECTS && status != 0)
            answer.Outcome = TOutcome::TooManyRedirects;
        else if (code == CURLE_COULDNT_RESOLVE_HOST)
            answer.Outcome = TOutcome::NoName;
        else
            answer.Outcome = TOutcome::Failed;
        // A timeout is told by the limit that ran out, not by libcurl's code; CURLE_OK leaves
        // Error empty even when Outcome is Failed because no status came.
        if (code == CURLE_OPERATION_TIMEDOUT)
            answer.Error = ExpiredText(result.Expired);
        else if (code != CURLE_OK)
            answer.Error = ErrorText(code);
    } catch (...) {
        // Any exception leaves the default answer (Failed, Status 0, no text), the same as a
        // transfer never tried.
        answer = TAnswer{};
    }
    return answer;
}
