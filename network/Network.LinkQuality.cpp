/*
 * Runs the link-quality test and turns its measurements into one verdict line. Run drives the
 * sequence: Discover finds the gateway and DNS server, echo series go to the gateway, the DNS
 * server and the resolved target, real DNS queries go to the server, and then the connectivity
 * check is timed. Each step fills a TLinkInputs, and every line it prints goes both to the result
 * and to the caller's sink. Judge then maps the inputs to a TLinkVerdict by checking in a fixed
 * priority order, and VerdictText words it. Two file-level function objects, set through
 * SetDiscovery and SetEchoRunner, replace system discovery and echoes while they hold a function.
 * The /proc and resolv.conf parsers are pure functions of their input text.
 */
#include "network/Network.LinkQuality.h"

#include "platform/RunProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <cmath>

namespace {
// When it holds a function, Discover calls it instead of SystemDiscovery; an empty function falls
// back to the system.
std::function<TLinkDiscovery()> g_discovery;
// Read on each echo series in Run; when empty, SystemEchoes is used.
TLinkQuality::TEchoRunner g_echoRunner;

// A numeric address given by the caller; anything else is ignored. The
// zone of an IPv6 address ("%eth0", "%2") reaches command lines, so it must
// name an interface of this machine, by name or by index.
QString NumericSetting(const QString &value)
{
    // Surrounding spaces are dropped. Anything that is not a numeric IPv4 or IPv6 address parses
    // null and returns empty, so Discover keeps what the system found.
    const QHostAddress address(value.trimmed());
    if (address.isNull())
        return {};
    const QString zone = address.scopeId();
    if (!zone.isEmpty()) {
        // A zone made only of digits is taken as an interface index ("%2" looks up index 2); any
        // other zone is looked up by name ("%eth0").
        const bool index = std::all_of(zone.begin(), zone.end(), [](QChar c) { return c.isDigit(); });
        const QNetworkInterface named =
            index ? QNetworkInterface::interfaceFromIndex(zone.toInt()) : QNetworkInterface::interfaceFromName(zone);
        // A zone on a non-IPv6 address, or one naming no interface, rejects the whole setting, not
        // only the zone.
        if (address.protocol() != QAbstractSocket::IPv6Protocol || !named.isValid())
            return {};
    }
    return address.toString();
}
} // namespace

// Empty entries count as sent but not received. Min and max are seeded by the first reply because
// Received is still 0 then. Jitter pairs each reply with the previous reply, skipping losses: [10,
// lost, 14, 12] gives Sent 4, Received 3, Min 10, Max 14, Avg 12, and jitter (4 + 2) / 2 = 3.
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
    // With no replies every figure stays 0, and a single reply leaves jitter at 0 because no pair
    // exists.
    if (stats.Received > 0)
        stats.AvgMs = sum / stats.Received;
    if (pairs > 0)
        stats.JitterMs = jitterSum / pairs;
    return stats;
}

QString TLinkQuality::CommandLine(const QString &AHost)
{
    // Uses the running executable's path, so the test runs in a child copy of this program.
    return CommandLine(AHost, QCoreApplication::applicationFilePath());
}

// Program and host go through TRunProcess::QuoteArgument; the switch is a fixed constant and is
// inserted as is.
QString TLinkQuality::CommandLine(const QString &AHost, const QString &AProgram)
{
    // Run as a command, the test streams into the panel like any other and
    // ends, as a whole process tree, when the next action replaces it.
    return QStringLiteral("%1 %2 %3")
        .arg(TRunProcess::QuoteArgument(AProgram), QLatin1String(CommandSwitch), TRunProcess::QuoteArgument(AHost));
}

QString TLinkQuality::Ms(double AValue)
{
    // Two decimals below 10 ms and one from 10 up, with a comma as the decimal mark: 0.054 gives
    // "0,05" and 12.34 gives "12,3".
    QString text = QString::number(AValue, 'f', AValue < 10 ? 2 : 1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// With no round-trip, the line reports a timeout for that sequence number.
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
    // Loss is rounded to a whole percent: 3 lost of 10 gives 30. Timings are appended only when
    // some reply came, because otherwise they are all 0.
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

// Only Answered queries feed min, average and max. A SERVFAIL's time is shown by DnsQueryLine but
// is not counted here. The average divides by the answered count, not by Sent. An empty vector
// leaves everything at 0.
TDnsStats TDnsStats::From(const std::vector<TDnsAnswer> &AAnswers)
{
    TDnsStats stats;
    stats.Sent = int(AAnswers.size());
    double sum = 0;
    for (const TDnsAnswer &answer : AAnswers) {
        switch (answer.Outcome) {
        case TDnsOutcome::Answered:
            if (stats.Answered == 0 || answer.Ms < stats.MinMs)
                stats.MinMs = answer.Ms;
            if (stats.Answered == 0 || answer.Ms > stats.MaxMs)
                stats.MaxMs = answer.Ms;
            ++stats.Answered;
            sum += answer.Ms;
            break;
        case TDnsOutcome::ServerFailure:
            ++stats.ServerFailures;
            break;
        case TDnsOutcome::Refused:
            ++stats.Refused;
            break;
        case TDnsOutcome::TimedOut:
            ++stats.TimedOut;
            break;
        }
    }
    if (stats.Answered > 0)
        stats.AvgMs = sum / stats.Answered;
    return stats;
}

QString TLinkQuality::DnsQueryLine(const QString &AServer, int ASequence, const TDnsAnswer &AAnswer)
{
    const QString head = QStringLiteral("  consulta %1 a %2: ").arg(ASequence).arg(AServer);
    switch (AAnswer.Outcome) {
    case TDnsOutcome::Answered:
        return head + QStringLiteral("resposta em %1 ms").arg(Ms(AAnswer.Ms));
    case TDnsOutcome::ServerFailure:
        // A server failure still reports its time; refusals and timeouts carry none.
        return head + QStringLiteral("o servidor respondeu com falha (SERVFAIL) em %1 ms").arg(Ms(AAnswer.Ms));
    case TDnsOutcome::Refused:
        return head + QStringLiteral("recusada");
    case TDnsOutcome::TimedOut:
        return head + QStringLiteral("sem resposta (tempo esgotado)");
    }
    // Reached only for a value outside the enumeration.
    return head;
}

QString TLinkQuality::DnsSummaryLine(const QString &AServer, const TDnsStats &AStats)
{
    // Timeouts are always listed, even at 0. Refusals and server failures appear only when
    // nonzero, and timings only when at least one query was answered.
    QString line = QStringLiteral("Consultas DNS a %1 (%2, tipo A): enviadas %3, respondidas %4, sem resposta %5")
                       .arg(AServer, QLatin1String(DnsQueryName))
                       .arg(AStats.Sent)
                       .arg(AStats.Answered)
                       .arg(AStats.TimedOut);
    if (AStats.Refused > 0)
        line += QStringLiteral(", recusadas %1").arg(AStats.Refused);
    if (AStats.ServerFailures > 0)
        line += QStringLiteral(", com falha do servidor %1").arg(AStats.ServerFailures);
    if (AStats.Serves())
        line += QStringLiteral(", mín/méd/máx %1/%2/%3 ms").arg(Ms(AStats.MinMs), Ms(AStats.AvgMs), Ms(AStats.MaxMs));
    return line;
}

namespace {

// Any one measure at or over its threshold makes the series poor; the comparisons are inclusive,
// so exactly 20 % loss against a 20 % limit counts. Callers check Answered() first, since an
// unanswered series has zero figures.
bool Poor(const TEchoStats &stats, double lossPercent, double jitterMs, double avgMs)
{
    return stats.LossPercent() >= lossPercent || stats.JitterMs >= jitterMs || stats.AvgMs >= avgMs;
}

// Only a gateway that was measured and replied can be poor. A silent or unmeasured gateway is
// handled separately in Judge.
bool GatewayPoor(const TLinkInputs &in)
{
    return in.Gateway && in.Gateway->Answered() &&
           Poor(*in.Gateway, TLinkQuality::LocalLossPercent, TLinkQuality::LocalJitterMs, TLinkQuality::LocalAvgMs);
}

// The target was measured and never replied, yet the connectivity check says Online, so the host
// drops echoes rather than the path being down.
bool TargetIgnoresEchoes(const TLinkInputs &in)
{
    return in.Target && !in.Target->Answered() && in.Connectivity == TConnectivityKind::Online;
}

// Whether what lies behind the gateway suffers the way a poor local link
// would make it: everything beyond passes through that link. Home routers
// answer echoes to themselves at low priority, so the gateway's own figures
// alone do not make a local fault.
bool BeyondGatewaySuffers(const TLinkInputs &in)
{
    // A replying target is judged against the stricter local thresholds: a target averaging 150 ms
    // behind a poor gateway counts as suffering, though it would pass the provider limit of 300
    // ms.
    if (in.Target && in.Target->Answered())
        return Poor(*in.Target, TLinkQuality::LocalLossPercent, TLinkQuality::LocalJitterMs, TLinkQuality::LocalAvgMs);
    // Any connectivity other than Online counts as suffering.
    if (in.Connectivity != TConnectivityKind::Online)
        return true;
    // The target ignores echoes: judge by what does answer.
    if (in.DnsQueries && in.DnsQueries->Sent > 0 && in.DnsQueries->FailedPercent() >= TLinkQuality::LocalLossPercent)
        return true;
    // CheckMs stays -1 when no HTTP answer came, which is always below the threshold.
    return in.CheckMs >= TLinkQuality::ProviderCheckMs;
}

// Unmeasured queries (none, or zero sent) never count. Measured queries fail when none was
// answered or when the average is at least DnsSlowMs.
bool DnsServiceFails(const TLinkInputs &in)
{
    return in.DnsQueries && in.DnsQueries->Sent > 0 &&
           (!in.DnsQueries->Serves() || in.DnsQueries->AvgMs >= TLinkQuality::DnsSlowMs);
}

} // namespace

// The first matching check wins, so order sets priority. Having no route beats everything, a local
// fault beats a captive portal, and a DNS fault beats provider trouble. For example, a captive
// portal seen behind a poor gateway whose path also suffers reports LocalNetwork.
TLinkVerdict TLinkQuality::Judge(const TLinkInputs &AInputs)
{
    if (!AInputs.HasDefaultRoute || AInputs.Connectivity == TConnectivityKind::NoNetwork)
        return TLinkVerdict::NoNetwork;

    const bool online = AInputs.Connectivity == TConnectivityKind::Online;
    const bool gatewayAnswers = AInputs.Gateway && AInputs.Gateway->Answered();
    const bool targetAnswers = AInputs.Target && AInputs.Target->Answered();
    // A poor gateway whose path beyond is fine falls through; VerdictText reports it under
    // Healthy.
    if (gatewayAnswers) {
        if (GatewayPoor(AInputs) && BeyondGatewaySuffers(AInputs))
            return TLinkVerdict::LocalNetwork;
    } else if (AInputs.Gateway && !targetAnswers && !online && !(AInputs.DnsQueries && AInputs.DnsQueries->Serves())) {
        // Many routers do not answer echoes; silence counts only when
        // nothing beyond them answers either.
        return TLinkVerdict::LocalNetwork;
    }

    if (AInputs.Connectivity == TConnectivityKind::CaptivePortal)
        return TLinkVerdict::CaptivePortal;

    // The measured server failing while names resolve (another server, a
    // cache) is told beside the verdict, not made the verdict.
    if (!AInputs.TargetResolved || AInputs.Connectivity == TConnectivityKind::NoNameResolution ||
        AInputs.ResolveMs >= DnsSlowMs)
        return TLinkVerdict::Dns;

    // Provider limits are looser than local ones: a 250 ms average passes and 300 ms fails.
    if (targetAnswers && Poor(*AInputs.Target, ProviderLossPercent, ProviderJitterMs, ProviderAvgMs))
        return TLinkVerdict::Provider;
    // An error status came from something that answers (a proxy, a
    // firewall); silence with a silent target is the path itself.
    if (AInputs.Connectivity == TConnectivityKind::Limited)
        return targetAnswers || !AInputs.Target || AInputs.HttpStatus != 0 ? TLinkVerdict::Blocked
                                                                           : TLinkVerdict::Provider;
    // A silent target with an Online check is still blamed on the provider when the check took at
    // least ProviderCheckMs.
    if (TargetIgnoresEchoes(AInputs) && AInputs.CheckMs >= ProviderCheckMs)
        return TLinkVerdict::Provider;
    return TLinkVerdict::Healthy;
}

namespace {

// What is wrong with an echo series, in the verdict's words: "com perda",
// "devagar", "com variação alta".
QString Trouble(const TEchoStats &stats, double lossPercent, double jitterMs, double avgMs)
{
    // Lists each exceeded measure in the order loss, average, jitter, joined with commas. It is
    // empty when none exceeds, so callers use it only where Poor already held.
    QStringList words;
    if (stats.LossPercent() >= lossPercent)
        words << QStringLiteral("com perda de %1 %").arg(qRound(stats.LossPercent()));
    if (stats.AvgMs >= avgMs)
        words << QStringLiteral("devagar (média de %1 ms)").arg(TLinkQuality::Ms(stats.AvgMs));
    if (stats.JitterMs >= jitterMs)
        words << QStringLiteral("com variação alta (jitter de %1 ms)").arg(TLinkQuality::Ms(stats.JitterMs));
    return words.join(QStringLiteral(", "));
}

QString GatewayTrouble(const TLinkInputs &in)
{
    // Dereferences Gateway unchecked; it is called only where the gateway is known to have replied
    // and been poor.
    return Trouble(*in.Gateway, TLinkQuality::LocalLossPercent, TLinkQuality::LocalJitterMs, TLinkQuality::LocalAvgMs);
}

// What the DNS measurements show, for the DNS verdict.
QString DnsFault(const TLinkInputs &in)
{
    // When no query was answered, the most frequent failure names the fault, with ties going to
    // timeout, then refusal. For example, 2 timeouts, 2 refusals and 1 SERVFAIL give the timeout
    // sentence.
    if (in.DnsQueries && in.DnsQueries->Sent > 0 && !in.DnsQueries->Serves()) {
        const TDnsStats &q = *in.DnsQueries;
        if (q.TimedOut >= q.Refused && q.TimedOut >= q.ServerFailures)
            return QStringLiteral("o servidor DNS não respondeu às consultas (tempo esgotado)");
        if (q.Refused >= q.ServerFailures)
            return QStringLiteral("o servidor DNS recusou as consultas");
        return QStringLiteral("o servidor DNS respondeu às consultas com falha (SERVFAIL)");
    }
    if (in.TargetResolveTimedOut)
        return QStringLiteral("a resolução de nomes não respondeu a tempo");
    // DnsServiceFails here also covers a server that answers but averages at least DnsSlowMs.
    if (in.ResolveMs >= TLinkQuality::DnsSlowMs || DnsServiceFails(in))
        return QStringLiteral("a resolução de nomes está lenta");
    // What remains is a resolution that failed quickly without a timeout.
    return QStringLiteral("a resolução de nomes falha");
}

// The measured DNS server failing while names still resolve.
QString DnsNote(const TLinkInputs &in)
{
    // Empty unless the measured server failed. The note starts with a space so it can be appended
    // to a sentence.
    if (!DnsServiceFails(in))
        return {};
    return QStringLiteral(" O servidor DNS medido não respondeu bem às consultas, mas os nomes foram resolvidos (por "
                          "outro servidor ou pelo cache).");
}

QString ProviderFault(const TLinkInputs &in)
{
    // A replying target names what exceeded the provider thresholds.
    if (in.Target && in.Target->Answered())
        return QStringLiteral("o destino responde %1")
            .arg(Trouble(*in.Target, TLinkQuality::ProviderLossPercent, TLinkQuality::ProviderJitterMs,
                         TLinkQuality::ProviderAvgMs));
    if (TargetIgnoresEchoes(in))
        return QStringLiteral("o destino não responde a ping e a verificação de conectividade levou %1 ms")
            .arg(qRound(in.CheckMs));
    // Reached when the target is silent and Online does not hold, for example Limited with no
    // status.
    return QStringLiteral("nem o destino nem o endereço de verificação respondem");
}

} // namespace

// AInputs may be default-constructed; each case reads only the fields its wording uses.
QString TLinkQuality::VerdictText(TLinkVerdict AVerdict, const TLinkInputs &AInputs)
{
    switch (AVerdict) {
    case TLinkVerdict::NoNetwork:
        return QStringLiteral("Diagnóstico: sem rede. Nenhuma interface ativa ou rota padrão: verifique o cabo, "
                              "o Wi-Fi ou o adaptador de rede.");
    case TLinkVerdict::LocalNetwork:
        // Tells Judge's silent-gateway branch apart from the branch where the gateway replied but
        // was poor.
        if (AInputs.Gateway && !AInputs.Gateway->Answered())
            return QStringLiteral("Diagnóstico: problema na rede local (Wi-Fi ou cabo): nem o gateway nem nada "
                                  "depois dele responde.");
        return QStringLiteral("Diagnóstico: problema na rede local (Wi-Fi ou cabo): o gateway responde %1, e o que "
                              "passa por ele também sofre.")
            .arg(GatewayTrouble(AInputs));
    case TLinkVerdict::CaptivePortal:
        return QStringLiteral("Diagnóstico: portal cativo. A rede exige login: abra o navegador e entre na página "
                              "da rede.");
    case TLinkVerdict::Dns:
        return QStringLiteral("Diagnóstico: problema de DNS. A rede responde, mas %1.").arg(DnsFault(AInputs));
    case TLinkVerdict::Provider:
        return QStringLiteral("Diagnóstico: problema no provedor. A rede local está boa, mas %1.")
                   .arg(ProviderFault(AInputs)) +
               DnsNote(AInputs);
    case TLinkVerdict::Blocked:
        if (AInputs.HttpStatus != 0)
            return QStringLiteral("Diagnóstico: acesso à internet limitado. A rede responde e os nomes são "
                                  "resolvidos, mas o endereço de verificação respondeu HTTP %1 em vez de 204: um "
                                  "proxy ou firewall está bloqueando o acesso.")
                       .arg(AInputs.HttpStatus) +
                   DnsNote(AInputs);
        return QStringLiteral("Diagnóstico: acesso à internet limitado. A rede responde e os nomes são resolvidos, "
                              "mas o endereço de verificação não respondeu: um firewall pode estar bloqueando o "
                              "acesso, ou o servidor de verificação está fora do ar.") +
               DnsNote(AInputs);
    case TLinkVerdict::Healthy: {
        QString text = QStringLiteral("Diagnóstico: conexão saudável.");
        // A poor gateway that Judge excused is described as router behaviour, not as a fault.
        if (GatewayPoor(AInputs))
            text += QStringLiteral(" O gateway responde %1 aos próprios pings, comum em roteadores que dão pouca "
                                   "prioridade a eles; o caminho através dele está bom.")
                        .arg(GatewayTrouble(AInputs));
        text += DnsNote(AInputs);
        // ResolveMs is always shown here. CheckMs is shown only when it is not negative, that is,
        // when the check got an HTTP status.
        if (TargetIgnoresEchoes(AInputs)) {
            text += QStringLiteral(" O destino não responde a ping (muitos sites grandes não respondem); o caminho "
                                   "depois do gateway foi avaliado pela resolução de nomes (%1 ms)")
                        .arg(Ms(AInputs.ResolveMs));
            if (AInputs.CheckMs >= 0)
                text += QStringLiteral(" e pela verificação de conectividade (%1 ms)").arg(Ms(AInputs.CheckMs));
            text += QLatin1Char('.');
        }
        return text;
    }
    }
    // Reached only for a value outside the enumeration.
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

// Overrides are applied after discovery. A valid gateway also sets HasDefaultRoute, so Judge will
// not report NoNetwork for lack of a route. A valid DNS server clears DnsNote, which explains only
// an empty DnsServer. Invalid settings are ignored.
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
    // Whitespace is collapsed before splitting. Lines with fewer than two words or another first
    // word ("#nameserver" included) are skipped, extra words are ignored, non-numeric entries are
    // dropped, and duplicates are kept.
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
    // Only the first configured entry decides: it is returned unless it is the stub. ANote is
    // written only when no server is returned.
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
// Lowest metric wins; on a tie the earliest route in the text wins, because min_element returns
// the first minimum.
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
        // An unparsable metric becomes 0 instead of rejecting the line.
        const long metric = f[6].toLong();
        const quint32 mask = f[7].toUInt(&ok4, 16);
        if (!ok1 || !ok2 || !ok3 || !ok4 || destination != 0 || mask != 0 || !(flags & 0x1))
            continue;
        // Set even when the route has no gateway, so Run can say the default route does not pass
        // through one.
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
        // A destination of 32 zero hex digits with prefix length "00" is the default route. Routes
        // on "lo" are skipped. Field 9 is the interface name.
        if (f.size() < 10 || f[0] != QByteArray(32, '0') || f[1] != "00" || f[9] == "lo")
            continue;
        bool ok = false;
        const uint flags = f[8].toUInt(&ok, 16);
        // Up, and not a rejected (unreachable) route.
        if (!ok || !(flags & 0x1) || (flags & 0x200))
            continue;
        hasDefault = true;
        // An up route whose next hop is all zeros counts as a default route without a gateway.
        if (f[4] == QByteArray(32, '0'))
            continue;
        Q_IPV6ADDR bytes;
        // The 32 hex digits of the next hop become 16 bytes, two digits at a time.
        for (int i = 0; i < 16; ++i)
            bytes[i] = quint8(f[4].mid(i * 2, 2).toUInt(nullptr, 16));
        QHostAddress address(bytes);
        // A link-local next hop is usable only with its interface, so the interface name becomes
        // its zone, as in "fe80::1%eth0".
        if (address.isLinkLocal())
            address.setScopeId(QString::fromLatin1(f[9]));
        // The metric is parsed as hex here, unlike the decimal metric of /proc/net/route.
        defaults.emplace_back(f[5].toLong(nullptr, 16), address.toString());
    }
    if (AHasDefault)
        *AHasDefault = hasDefault;
    return PickLowestMetric(defaults);
}

TLinkQuality::TResult TLinkQuality::Run(const TOptions &AOptions, const TLineSink &AOnLine)
{
    TResult result;
    // Every line lands in Lines in the same order the sink receives it.
    const auto put = [&](const QString &line) {
        result.Lines.append(line);
        if (AOnLine)
            AOnLine(line);
    };
    const auto echoes = [&](const QString &address) {
        // The runner is chosen on each series, falling back to SystemEchoes. Its per-reply lines
        // also pass through put.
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

    // Without a gateway, in.Gateway stays nullopt, which Judge reads as not measured.
    if (!discovery.Gateway.isEmpty()) {
        put(QStringLiteral("Gateway padrão %1").arg(discovery.Gateway));
        in.Gateway = echoes(discovery.Gateway);
        put(SummaryLine(QStringLiteral("Gateway"), discovery.Gateway, *in.Gateway));
    } else {
        put(discovery.HasDefaultRoute ? QStringLiteral("Gateway padrão: a rota padrão não passa por um gateway")
                                      : QStringLiteral("Gateway padrão: nenhuma rota padrão"));
    }

    if (!discovery.DnsServer.isEmpty()) {
        const QString server = discovery.DnsServer;
        put(QStringLiteral("Servidor DNS %1").arg(server));
        // The service itself: real queries. Echoes only add what the server
        // says to ping (many resolvers drop it).
        std::vector<TDnsAnswer> answers;
        // Stops at the first query the system cannot make; answers gathered before it are kept.
        for (int i = 0; i < DnsQueryCount; ++i) {
            const std::optional<TDnsAnswer> answer =
                QueryDns(server, AOptions.DnsPort, QLatin1String(DnsQueryName), DnsQueryTimeoutMs);
            if (!answer)
                break;
            answers.push_back(*answer);
            put(DnsQueryLine(server, i + 1, *answer));
        }
        // With no answers, DnsQueries stays nullopt, so DNS judgments skip the query figures.
        if (answers.empty()) {
            put(QStringLiteral("Consultas DNS a %1: não medidas (o sistema não consulta este servidor diretamente)")
                    .arg(server));
        } else {
            in.DnsQueries = TDnsStats::From(answers);
            put(DnsSummaryLine(server, *in.DnsQueries));
        }
        // Stored in in.Dns, which Judge does not read.
        in.Dns = echoes(server);
        put(SummaryLine(QStringLiteral("Ping ao servidor DNS"), server, *in.Dns));
    } else {
        put(QStringLiteral("Servidor DNS: %1")
                .arg(discovery.DnsNote.isEmpty() ? QStringLiteral("não encontrado") : discovery.DnsNote));
    }

    const QString host = AOptions.TargetHost;
    // Only the first resolved address is pinged, while the summary is labelled with the host name.
    const TResolveResult resolved = TConnectivityVerdict::Resolve(host);
    in.TargetResolved = resolved.Resolved;
    in.TargetResolveTimedOut = resolved.TimedOut;
    in.ResolveMs = resolved.ElapsedMs;
    if (resolved.Resolved) {
        const QString address = resolved.Addresses.first();
        put(QStringLiteral("Destino %1 (%2)").arg(host, address));
        in.Target = echoes(address);
        put(SummaryLine(QStringLiteral("Destino"), host, *in.Target));
        put(QStringLiteral("Resolução de nome de %1: %2 ms").arg(host, Ms(resolved.ElapsedMs)));
    } else if (resolved.TimedOut) {
        // Shows the configured probe timeout, not the elapsed time.
        put(QStringLiteral("Destino %1: a resolução de nome não respondeu em %2 ms")
                .arg(host)
                .arg(TConnectivityVerdict::ProbeTimeoutMs));
    } else if (resolved.NameUnknown) {
        put(QStringLiteral("Destino %1: nome não encontrado (%2 ms)").arg(host, Ms(resolved.ElapsedMs)));
    } else {
        put(QStringLiteral("Destino %1: a resolução de nome falhou sem resposta válida do DNS (%2 ms)")
                .arg(host, Ms(resolved.ElapsedMs)));
    }

    QElapsedTimer checkClock;
    checkClock.start();
    // The clock spans the whole Check call, name lookup included.
    result.Connectivity = TConnectivityVerdict::Check(AOptions.ConnectivityUrl, discovery.HasDefaultRoute);
    const double checkMs = double(checkClock.nsecsElapsed()) / 1e6;
    in.Connectivity = result.Connectivity.Kind;
    in.HttpStatus = result.Connectivity.HttpStatus;
    // CheckMs is set only when an HTTP status came; otherwise it keeps its default of -1, below
    // ProviderCheckMs.
    if (in.HttpStatus != 0)
        in.CheckMs = checkMs;
    QString connectivity = QStringLiteral("Conectividade: ") + TConnectivityVerdict::Text(in.Connectivity);
    if (!result.Connectivity.Detail.isEmpty())
        connectivity += QStringLiteral(" (%1)").arg(result.Connectivity.Detail);
    put(connectivity);
    if (in.HttpStatus != 0)
        put(QStringLiteral("Verificação de conectividade (nome e HTTP): resposta %1 em %2 ms")
                .arg(in.HttpStatus)
                .arg(Ms(checkMs)));

    // The verdict line is always the last line printed.
    result.Verdict = Judge(in);
    put(VerdictText(result.Verdict, in));
    return result;
}
