/*
 * Supplies run-time settings. Each value is the environment variable of that name when set, else
 * the build-time default. TargetHost also checks the host with IsPlainHostName and falls back to
 * the build default, then to a fixed name.
 */
#include "config/Settings.h"

#include "config/BuildSettings.h"

#include <QRegularExpression>

namespace {
QString Value(const char *name, const char *fallback)
{
    // A variable that is set but empty still overrides the default, so an empty help or site URL
    // selects the installed page.
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    return QString::fromUtf8(fallback);
}
} // namespace

namespace Settings {

QString SpeedTestUrl()
{
    return Value("QUILLMAR_SPEEDTEST_URL", QUILLMAR_DEFAULT_SPEEDTEST_URL);
}

QString ConnectivityUrl()
{
    return Value("QUILLMAR_CONNECTIVITY_URL", QUILLMAR_DEFAULT_CONNECTIVITY_URL);
}

bool IsPlainHostName(const QString &host)
{
    // Anchored with \A...\z: "$" would also match before a final line feed.
    static const QRegularExpression label(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?")));
    // A final dot (the fully qualified form) is part of the name, not a label.
    const QString name = host.endsWith(QLatin1Char('.')) ? host.chopped(1) : host;
    // 253 characters is the longest DNS name. Each label checked below is 1 to 63 characters and
    // starts and ends with a letter or digit.
    if (name.isEmpty() || name.size() > 253)
        return false;
    const QStringList labels = name.split(QLatin1Char('.'));
    // Empty parts are kept by the split, so "a..b" or a leading dot fails on the empty label.
    // "-rf" fails because it starts with a hyphen.
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

QString TargetHost()
{
    const QString fallback = QString::fromUtf8(QUILLMAR_DEFAULT_TARGET_HOST);
    const QString host = Value("QUILLMAR_TARGET_HOST", QUILLMAR_DEFAULT_TARGET_HOST);
    if (IsPlainHostName(host))
        return host;
    return IsPlainHostName(fallback) ? fallback : QStringLiteral("amazon.com");
}

QString HelpUrl()
{
    return Value("QUILLMAR_HELP_URL", QUILLMAR_DEFAULT_HELP_URL);
}

QString SiteUrl()
{
    return Value("QUILLMAR_SITE_URL", QUILLMAR_DEFAULT_SITE_URL);
}

QString GatewayAddress()
{
    return Value("QUILLMAR_GATEWAY", QUILLMAR_DEFAULT_GATEWAY);
}

QString DnsServerAddress()
{
    return Value("QUILLMAR_DNS_SERVER", QUILLMAR_DEFAULT_DNS_SERVER);
}

} // namespace Settings
