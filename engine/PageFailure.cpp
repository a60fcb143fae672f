/*
 * Turns a load error's domain and code into a pt-BR sentence for the report. The domain selects a
 * helper or a fixed phrase, then Text adds one common prefix. Unknown domains and unlisted
 * connection numbers still yield text carrying the raw number.
 */
#include "engine/PageFailure.h"

#include <QWebEngineLoadingInfo>

namespace {

// The browser's network error numbers the report names on their own.
QString ConnectionText(int code)
{
    switch (code) {
    case -102: // connection refused
        return QStringLiteral("conexão recusada");
    case -105: // name not resolved
    case -137: // name resolution failed
        return QStringLiteral("o nome do servidor não foi resolvido (DNS)");
    case -106: // internet disconnected
        return QStringLiteral("sem conexão com a rede");
    case -7:   // timed out
    case -118: // connection timed out
        return QStringLiteral("tempo de conexão esgotado");
    case -109: // address unreachable
    case -104: // connection failed
        return QStringLiteral("servidor inalcançável");
    case -100: // connection closed
    case -101: // connection reset
        return QStringLiteral("conexão interrompida pelo servidor");
    case -107: // SSL protocol error
    case -113: // SSL version or cipher mismatch
        return QStringLiteral("falha na conexão segura (TLS)");
    case -130: // proxy connection failed
        return QStringLiteral("falha ao conectar ao proxy");
    default:
        // Unlisted numbers keep the raw code; for example, -3 gives 'falha de conexão (erro -3 do
        // navegador)'.
        return QStringLiteral("falha de conexão (erro %1 do navegador)").arg(code);
    }
}

QString HttpStatusText(int status)
{
    // Only 404, 403 and 500-599 add a parenthesis: 502 ends in '(erro no servidor)', while 401
    // gets none.
    QString text = QStringLiteral("o servidor respondeu com erro HTTP %1").arg(status);
    if (status == 404)
        text += QStringLiteral(" (página não encontrada)");
    else if (status == 403)
        text += QStringLiteral(" (acesso negado)");
    else if (status >= 500 && status < 600)
        text += QStringLiteral(" (erro no servidor)");
    return text;
}

} // namespace

QString PageFailure::Text(int ADomain, int ACode)
{
    QString how;
    // A domain value matching no case lands in default.
    switch (QWebEngineLoadingInfo::ErrorDomain(ADomain)) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        how = HttpStatusText(ACode);
        break;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        how = ConnectionText(ACode);
        break;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        how = QStringLiteral("certificado TLS do servidor inválido (erro %1 do navegador)").arg(ACode);
        break;
    case QWebEngineLoadingInfo::DnsErrorDomain:
        // ACode is ignored here, and the wording matches connection errors -105 and -137.
        how = QStringLiteral("o nome do servidor não foi resolvido (DNS)");
        break;
    case QWebEngineLoadingInfo::HttpErrorDomain:
        how = QStringLiteral("resposta HTTP inválida (erro %1 do navegador)").arg(ACode);
        break;
    default:
        how = QStringLiteral("erro %1 do navegador").arg(ACode);
        break;
    }
    // For example, HTTP 404 gives 'a página de medição falhou ao carregar: o servidor respondeu
    // com erro HTTP 404 (página não encontrada)'.
    return QStringLiteral("a página de medição falhou ao carregar: %1").arg(how);
}
