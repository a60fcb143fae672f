#include "network/Network.LinkQuality.h"

#include "platform/RunProcess.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <cmath>

namespace {
std::function<TLinkDiscovery()> g_discovery;
TLinkQuality::TEchoRunner g_echoRunner;

// A numeric address given by the caller; anything else is ignored. The
// zone of an IPv6 address ("%eth0", "%2") reaches command lines, so it must
// name an interface of this machine, by name or by index.
QString NumericSetting(const QString &value)
{
    const QHostAddress address(value.trimmed());
    if (address.isNull())
        return {};
    const QString zone = address.scopeId();
    if (!zone.isEmpty()) {
        const bool index = std::all_of(zone.begin(), zone.end(), [](QChar c) { return c.isDigit(); });
        const QNetworkInterface named =
            index ? QNetworkInterface::interfaceFromIndex(zone.toInt()) : QNetworkInterface::interfaceFromName(zone);
        if (address.protocol() != QAbstractSocket::IPv6Protocol || !named.isValid())
            return {};
    }
    return address.toString();
}
} // namespace

TEchoStats TEchoStats::From(const std::vector<std::optional<double>> &ARoundTrips)
{
    TEchoStats stats;
    stats.Sent = int(ARoundTrips.size());
    double sum = 0, jitterSum = 0;
    std::optional<double> previous;
    int pairs = 0;
    for (const auto &rtt : ARoundTrips) {
        if (!rtt)
            continue;
        const double value = *rtt;
        if (stats.Received == 0 || value < stats.MinMs)
            stats.MinMs = value;
        if (stats.Received == 0 || value > stats.MaxMs)
            stats.MaxMs = value;
        ++stats.Received;
        sum += value;
        if (previous) {
            jitterSum += std::abs(value - *previous);
            ++pairs;
        }
        previous = value;
    }
    if (stats.Received > 0)
        stats.AvgMs = sum / stats.Received;
    if (pairs > 0)
        stats.JitterMs = jitterSum / pairs;
    return stats;
}

QString TLinkQuality::CommandLine(const QString &AHost)
{
    return CommandLine(AHost, QCoreApplication::applicationFilePath());
}

QString TLinkQuality::CommandLine(const QString &AHost, const QString &AProgram)
{
    // Run as a command, the test streams into the panel like any other and
    // ends, as a whole process tree, when the next action replaces it.
    return QStringLiteral("%1 %2 %3")
        .arg(TRunProcess::QuoteArgument(AProgram), QLatin1String(CommandSwitch), TRunProcess::QuoteArgument(AHost));
}

QString TLinkQuality::Ms(double AValue)
{
    QString text = QString::number(AValue, 'f', AValue < 10 ? 2 : 1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString TLinkQuality::ReplyLine(const QString &AAddress, int ASequence, std::optional<double> ARoundTripMs)
{
    if (ARoundTripMs)
        return QStringLiteral("  resposta de %1: seq=%2 tempo=%3 ms")
            .arg(AAddress)
            .arg(ASequence)
            .arg(Ms(*ARoundTripMs));
    return QStringLiteral("  sem resposta de %1: seq=%2 (tempo esgotado)").arg(AAddress).arg(ASequence);
}

QString TLinkQuality::SummaryLine(const QString &ALabel, const QString &AAddress, const TEchoStats &AStats)
{
    QString line = QStringLiteral("%1 %2: enviados %3, recebidos %4, perda %5 %")
                       .arg(ALabel, AAddress)
                       .arg(AStats.Sent)
                       .arg(AStats.Received)
                       .arg(qRound(AStats.LossPercent()));
    if (AStats.Answered())
        line += QStringLiteral(", mín/méd/máx %1/%2/%3 ms, jitter %4 ms")
                    .arg(Ms(AStats.MinMs), Ms(AStats.AvgMs), Ms(AStats.MaxMs), Ms(AStats.JitterMs));
    return line;
}

TLinkVerdict TLinkQuality::Judge(const TLinkInputs &AInputs)
{
    if (!AInputs.HasDefaultRoute || AInputs.Connectivity == TConnectivityKind::NoNetwork)
        return TLinkVerdict::NoNetwork;

    const bool online = AInputs.Connectivity == TConnectivityKind::Online;
    const bool gatewayAnswers = AInputs.Gateway && AInputs.Gateway->Answered();
    const bool targetAnswers = AInputs.Target && AInputs.Target->Answered();
    if (gatewayAnswers) {
        const TEchoStats &g = *AInputs.Gateway;
        if (g.LossPercent() >= LocalLossPercent || g.JitterMs >= LocalJitterMs || g.AvgMs >= LocalAvgMs)
            return TLinkVerdict::LocalNetwork;
    } else if (AInputs.Gateway && !targetAnswers && !online) {
        // Many routers do not answer echoes; silence counts only when
        // nothing beyond them answers either.
        return TLinkVerdict::LocalNetwork;
    }

    if (AInputs.Connectivity == TConnectivityKind::CaptivePortal)
        return TLinkVerdict::CaptivePortal;

    const bool dnsSilent = AInputs.Dns && !AInputs.Dns->Answered();
    if (!AInputs.TargetResolved || AInputs.Connectivity == TConnectivityKind::NoNameResolution ||
        AInputs.ResolveMs >= DnsSlowMs || (dnsSilent && gatewayAnswers && !online))
        return TLinkVerdict::Dns;

    if (AInputs.Connectivity == TConnectivityKind::Limited)
        return TLinkVerdict::Provider;
    if (targetAnswers) {
        const TEchoStats &t = *AInputs.Target;
        if (t.LossPercent() >= ProviderLossPercent || t.JitterMs >= ProviderJitterMs || t.AvgMs >= ProviderAvgMs)
            return TLinkVerdict::Provider;
    } else if (AInputs.Target && !online) {
        return TLinkVerdict::Provider;
    }
    return TLinkVerdict::Healthy;
}

QString TLinkQuality::VerdictText(TLinkVerdict AVerdict)
{
    switch (AVerdict) {
    case TLinkVerdict::NoNetwork:
        return QStringLiteral("Diagnóstico: sem rede. Nenhuma interface ativa ou rota padrão: verifique o cabo, "
                              "o Wi-Fi ou o adaptador de rede.");
    case TLinkVerdict::LocalNetwork:
        return QStringLiteral("Diagnóstico: problema na rede local (Wi-Fi ou cabo): perda, atraso ou variação alta "
                              "até o gateway.");
    case TLinkVerdict::CaptivePortal:
        return QStringLiteral("Diagnóstico: portal cativo. A rede exige login: abra o navegador e entre na página "
                              "da rede.");
    case TLinkVerdict::Dns:
        return QStringLiteral("Diagnóstico: problema de DNS. A rede responde, mas a resolução de nomes falha ou "
                              "está lenta.");
    case TLinkVerdict::Provider:
        return QStringLiteral("Diagnóstico: problema no provedor. A rede local está boa, mas há perda, atraso ou "
                              "falta de resposta depois do gateway.");
    case TLinkVerdict::Healthy:
        return QStringLiteral("Diagnóstico: conexão saudável.");
    }
    return {};
}

void TLinkQuality::SetDiscovery(std::function<TLinkDiscovery()> ADiscovery)
{
    g_discovery = std::move(ADiscovery);
}

void TLinkQuality::SetEchoRunner(TEchoRunner ARunner)
{
    g_echoRunner = std::move(ARunner);
}

TLinkDiscovery TLinkQuality::Discover(const QString &AGateway, const QString &ADnsServer)
{
    TLinkDiscovery found = g_discovery ? g_discovery() : SystemDiscovery();
    const QString gateway = NumericSetting(AGateway);
    if (!gateway.isEmpty()) {
        found.Gateway = gateway;
        found.HasDefaultRoute = true;
    }
    const QString dns = NumericSetting(ADnsServer);
    if (!dns.isEmpty()) {
        found.DnsServer = dns;
        found.DnsNote.clear();
    }
    return found;
}

QStringList TLinkQuality::NameServers(const QByteArray &AResolvConf)
{
    QStringList servers;
    for (const QByteArray &raw : AResolvConf.split('\n')) {
        const QList<QByteArray> words = raw.simplified().split(' ');
        if (words.size() >= 2 && words[0] == "nameserver") {
            // "fe80::1%eth0": the zone stays with the address.
            const QString server = QString::fromLatin1(words[1]);
            if (!QHostAddress(server).isNull())
                servers.append(server);
        }
    }
    return servers;
}

QString TLinkQuality::PickDnsServer(const QStringList &AConfigured, const QStringList &AResolvedUpstream,
                                    QString *ANote)
{
    static const QString stub = QStringLiteral("127.0.0.53");
    if (AConfigured.isEmpty()) {
        if (ANote)
            *ANote = QStringLiteral("nenhum servidor DNS configurado");
        return {};
    }
    if (AConfigured.first() != stub)
        return AConfigured.first();
    // systemd-resolved: its stub answers on this machine; measure what it asks.
    for (const QString &server : AResolvedUpstream) {
        if (server != stub)
            return server;
    }
    if (ANote)
        *ANote = QStringLiteral("systemd-resolved sem servidor de origem conhecido");
    return {};
}

namespace {
std::optional<QString> PickLowestMetric(const std::vector<std::pair<long, QString>> &defaults)
{
    if (defaults.empty())
        return std::nullopt;
    const auto best = std::min_element(defaults.begin(), defaults.end(),
                                       [](const auto &a, const auto &b) { return a.first < b.first; });
    return best->second;
}
} // namespace

std::optional<QString> TLinkQuality::DefaultGatewayFromProcRoute(const QByteArray &AText, bool *AHasDefault)
{
    std::vector<std::pair<long, QString>> defaults;
    bool hasDefault = false;
    const QList<QByteArray> lines = AText.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() < 8)
            continue;
        bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
        const quint32 destination = f[1].toUInt(&ok1, 16);
        const quint32 gateway = f[2].toUInt(&ok2, 16);
        const uint flags = f[3].toUInt(&ok3, 16);
        const long metric = f[6].toLong();
        const quint32 mask = f[7].toUInt(&ok4, 16);
        if (!ok1 || !ok2 || !ok3 || !ok4 || destination != 0 || mask != 0 || !(flags & 0x1))
            continue;
        hasDefault = true;
        if (flags & 0x2) {
            // The kernel prints the address in memory order (little-endian here).
            const quint32 host = (gateway & 0xff) << 24 | (gateway & 0xff00) << 8 | (gateway & 0xff0000) >> 8 |
                                 (gateway & 0xff000000) >> 24;
            defaults.emplace_back(metric, QHostAddress(host).toString());
        }
    }
    if (AHasDefault)
        *AHasDefault = hasDefault;
    return PickLowestMetric(defaults);
}

std::optional<QString> TLinkQuality::DefaultGatewayFromProcIpv6Route(const QByteArray &AText, bool *AHasDefault)
{
    std::vector<std::pair<long, QString>> defaults;
    bool hasDefault = false;
    for (const QByteArray &raw : AText.split('\n')) {
        const QList<QByteArray> f = raw.simplified().split(' ');
        if (f.size() < 10 || f[0] != QByteArray(32, '0') || f[1] != "00" || f[9] == "lo")
            continue;
        bool ok = false;
        const uint flags = f[8].toUInt(&ok, 16);
        // Up, and not a rejected (unreachable) route.
        if (!ok || !(flags & 0x1) || (flags & 0x200))
            continue;
        hasDefault = true;
        if (f[4] == QByteArray(32, '0'))
            continue;
        Q_IPV6ADDR bytes;
        for (int i = 0; i < 16; ++i)
            bytes[i] = quint8(f[4].mid(i * 2, 2).toUInt(nullptr, 16));
        QHostAddress address(bytes);
        if (address.isLinkLocal())
            address.setScopeId(QString::fromLatin1(f[9]));
        defaults.emplace_back(f[5].toLong(nullptr, 16), address.toString());
    }
    if (AHasDefault)
        *AHasDefault = hasDefault;
    return PickLowestMetric(defaults);
}

TLinkQuality::TResult TLinkQuality::Run(const TOptions &AOptions, const TLineSink &AOnLine)
{
    TResult result;
    const auto put = [&](const QString &line) {
        result.Lines.append(line);
        if (AOnLine)
            AOnLine(line);
    };
    const auto echoes = [&](const QString &address) {
        const TEchoRunner runner = g_echoRunner ? g_echoRunner : TEchoRunner(&SystemEchoes);
        return TEchoStats::From(runner(address, EchoCount, EchoIntervalMs, EchoTimeoutMs, put));
    };

    put(QStringLiteral("Teste de qualidade da conexão: %1 pacotes, intervalo de %2 ms, espera de %3 ms")
            .arg(EchoCount)
            .arg(EchoIntervalMs)
            .arg(EchoTimeoutMs));
    const TLinkDiscovery discovery = Discover(AOptions.Gateway, AOptions.DnsServer);
    TLinkInputs &in = result.Inputs;
    in.HasDefaultRoute = discovery.HasDefaultRoute;

    if (!discovery.Gateway.isEmpty()) {
        put(QStringLiteral("Gateway padrão %1").arg(discovery.Gateway));
        in.Gateway = echoes(discovery.Gateway);
        put(SummaryLine(QStringLiteral("Gateway"), discovery.Gateway, *in.Gateway));
    } else {
        put(discovery.HasDefaultRoute ? QStringLiteral("Gateway padrão: a rota padrão não passa por um gateway")
                                      : QStringLiteral("Gateway padrão: nenhuma rota padrão"));
    }

    if (!discovery.DnsServer.isEmpty()) {
        put(QStringLiteral("Servidor DNS %1").arg(discovery.DnsServer));
        in.Dns = echoes(discovery.DnsServer);
        put(SummaryLine(QStringLiteral("Servidor DNS"), discovery.DnsServer, *in.Dns));
    } else {
        put(QStringLiteral("Servidor DNS: %1")
                .arg(discovery.DnsNote.isEmpty() ? QStringLiteral("não encontrado") : discovery.DnsNote));
    }

    const QString host = AOptions.TargetHost;
    const TResolveResult resolved = TConnectivityVerdict::Resolve(host);
    in.TargetResolved = resolved.Resolved;
    in.ResolveMs = resolved.ElapsedMs;
    if (resolved.Resolved) {
        const QString address = resolved.Addresses.first();
        put(QStringLiteral("Destino %1 (%2)").arg(host, address));
        in.Target = echoes(address);
        put(SummaryLine(QStringLiteral("Destino"), host, *in.Target));
        put(QStringLiteral("Resolução de nome de %1: %2 ms").arg(host, Ms(resolved.ElapsedMs)));
    } else if (resolved.TimedOut) {
        put(QStringLiteral("Destino %1: a resolução de nome não respondeu em %2 ms")
                .arg(host)
                .arg(TConnectivityVerdict::ProbeTimeoutMs));
    } else {
        put(QStringLiteral("Destino %1: nome não encontrado (%2 ms)").arg(host, Ms(resolved.ElapsedMs)));
    }

    result.Connectivity = TConnectivityVerdict::Check(AOptions.ConnectivityUrl, discovery.HasDefaultRoute);
    in.Connectivity = result.Connectivity.Kind;
    QString connectivity = QStringLiteral("Conectividade: ") + TConnectivityVerdict::Text(in.Connectivity);
    if (!result.Connectivity.Detail.isEmpty())
        connectivity += QStringLiteral(" (%1)").arg(result.Connectivity.Detail);
    put(connectivity);

    result.Verdict = Judge(in);
    put(VerdictText(result.Verdict));
    return result;
}
