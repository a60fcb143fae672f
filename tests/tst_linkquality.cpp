#include "config/BuildSettings.h"
#include "helpers/Connectivity.Verdict.h"
#include "network/Network.LinkQuality.h"

#include "tools/EmitCommand.h"
#include "tools/LoopbackDnsServer.h"
#include "tools/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QProcess>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

using TRtts = std::vector<std::optional<double>>;

// Builds stats from `sent` samples: the first `received` replied and the rest are lost (nullopt).
// Odd indices add `spread`, so Series(10, 10, 92, 99) alternates 92 and 191 ms, and that
// alternation is what produces its jitter.
TEchoStats Series(int sent, int received, double rtt, double spread = 0)
{
    TRtts rtts;
    // Losses always come at the end, never interleaved: Series(10, 7, 3) answers the first seven
    // samples at 3 ms and loses the last three, giving 30 % loss.
    for (int i = 0; i < sent; ++i)
        rtts.push_back(i < received ? std::optional<double>(rtt + ((i % 2) ? spread : 0)) : std::nullopt);
    return TEchoStats::From(rtts);
}

// Clean is ten replies at a flat 2 ms. Silent is ten requests with no reply, the shape used
// throughout for a host that ignores echoes.
const TEchoStats Clean = Series(10, 10, 2);
const TEchoStats Silent = Series(10, 0, 0);

// Answers the loopback HTTP server by path. Any path not matched here, "/silent" included, gets
// nothing written, so the client is left with an accepted connection and must give up on its own
// timeout.
void Route(const TLoopbackRequest &request, QTcpSocket *socket)
{
    // "/portal" redirects to "/login", and the connectivity rows expect that chain to end on the
    // login page's 200, not on the 302.
    if (request.path == "/generate_204")
        TLoopbackHttpServer::Answer(socket, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    else if (request.path == "/login")
        TLoopbackHttpServer::Answer(
            socket, TLoopbackHttpServer::Status(200, "OK", "Content-Type: text/html\r\n",
                                                "<html><body><form>Entre na rede</form></body></html>"));
    else if (request.path == "/portal")
        TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(302, "Found", "Location: /login\r\n"));
    else if (request.path == "/auth")
        TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(511, "Network Authentication Required"));
    else if (request.path == "/broken")
        TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(503, "Service Unavailable"));
    else if (request.path == "/proxy")
        TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(403, "Forbidden"));
    // "/silent": accepted, never answered.
}

// A port on loopback that nothing listens on.
quint16 ClosedPort()
{
    // Port 0 lets the system pick a free port. Returning destroys the QTcpServer, which stops
    // listening, so the port number it hands back has no listener behind it.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

// Lets TLinkInputs be stored in a QTest data column and read back with QFETCH in verdict().
Q_DECLARE_METATYPE(TLinkInputs)

class TestLinkQuality : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after every test function and every data row. Clearing both hooks means a
    // stubbed discovery or echo runner from one test does not reach the next one.
    void cleanup()
    {
        TLinkQuality::SetDiscovery(nullptr);
        TLinkQuality::SetEchoRunner(nullptr);
    }

    // Each row: the measurements, the verdict, and words its line must hold.
    void verdict_data()
    {
        // Column "says" holds a substring that the verdict text must contain; the full text is
        // printed when a check fails.
        QTest::addColumn<TLinkInputs>("in");
        QTest::addColumn<TLinkVerdict>("expected");
        QTest::addColumn<QString>("says");

        using K = TConnectivityKind;
        using V = TLinkVerdict;
        // Two DNS queries answered in 8 and 12 ms: the healthy query result that net() uses by
        // default. dnsAll builds five queries that all share one outcome, each at 0 ms.
        const TDnsStats serves = TDnsStats::From({{TDnsOutcome::Answered, 8}, {TDnsOutcome::Answered, 12}});
        const auto dnsAll = [](TDnsOutcome outcome) {
            return TDnsStats::From(std::vector<TDnsAnswer>(5, {outcome, 0}));
        };
        // A clean network: every measurement answers, the check in 40 ms.
        const auto net = [&](std::optional<TEchoStats> gateway, std::optional<TEchoStats> target) {
            // Fields not set here keep TLinkInputs' own defaults. The "no default route" row uses
            // a default-constructed value and changes only HasDefaultRoute.
            TLinkInputs in;
            in.Gateway = gateway;
            in.Dns = Clean;
            in.DnsQueries = serves;
            in.Target = target;
            in.ResolveMs = 20;
            in.HttpStatus = 204;
            in.CheckMs = 40;
            return in;
        };
        // Overrides the connectivity kind, the HTTP status and the check time together. Rows that
        // omit checkMs pass -1 through unchanged.
        const auto with = [](TLinkInputs in, K kind, long status, double checkMs = -1) {
            in.Connectivity = kind;
            in.HttpStatus = status;
            in.CheckMs = checkMs;
            return in;
        };
        // Drops the target's echo stats and marks the target name as unresolved, recording whether
        // resolution timed out and how many milliseconds it took.
        const auto unresolved = [](TLinkInputs in, bool timedOut, double ms) {
            in.Target.reset();
            in.TargetResolved = false;
            in.TargetResolveTimedOut = timedOut;
            in.ResolveMs = ms;
            return in;
        };
        const TEchoStats slowGateway = Series(10, 10, 92, 99); // 92 and 191 ms in turn

        // Gateway and target both clean, DNS queries answered, and the check returns 204 in 40 ms:
        // the text must say the connection is healthy.
        QTest::newRow("all clean") << net(Clean, Series(10, 10, 30)) << V::Healthy << "conexão saudável.";
        // A default-constructed input with only HasDefaultRoute cleared must still judge
        // NoNetwork, whatever the other defaults are.
        TLinkInputs noRoute;
        noRoute.HasDefaultRoute = false;
        QTest::newRow("no default route") << noRoute << V::NoNetwork << "sem rede";

        // The gateway's own echoes against what passes through it.
        QTest::newRow("slow gateway echo, fast path behind")
            << net(slowGateway, Series(10, 10, 0.09)) << V::Healthy << "o caminho através dele está bom";
        // Series(10, 7, 3) loses 3 of 10, which is 30 %. When the path behind the gateway is
        // clean, that loss alone leaves the verdict Healthy, but the text still reports the
        // gateway losing its own pings.
        QTest::newRow("lossy gateway echo, clean path behind")
            << net(Series(10, 7, 3), Clean) << V::Healthy << "responde com perda de 30 % aos próprios pings";
        // The same 30 % gateway loss, now with the target also losing 3 of 10, is pinned on the
        // local network instead.
        QTest::newRow("gateway loses 3 of 10, the target too")
            << net(Series(10, 7, 3), Series(10, 7, 20)) << V::LocalNetwork << "o gateway responde com perda de 30 %";
        // A spread of 60 ms on both gateway and target (alternating 5/65 and 25/85 ms) gives high
        // jitter on both series, and the verdict is LocalNetwork.
        QTest::newRow("gateway jitter (Wi-Fi), the target too")
            << net(Series(10, 10, 5, 60), Series(10, 10, 25, 60)) << V::LocalNetwork << "com variação alta";
        // Flat 150 ms at the gateway and 170 ms at the target, so the text quotes the gateway
        // average with a decimal comma as "150,0".
        QTest::newRow("slow gateway, slow target")
            << net(Series(10, 10, 150), Series(10, 10, 170)) << V::LocalNetwork << "devagar (média de 150,0 ms)";
        // A slow gateway with a silent target stays Healthy here, because the DNS queries and the
        // 204 check from net() are fast.
        QTest::newRow("slow gateway, target ignores echoes, DNS and check fast")
            << net(slowGateway, Silent) << V::Healthy << "o caminho através dele está bom";
        // Same echoes as the previous row, but two of the four DNS queries time out after 1000 ms.
        // That evidence of loss behind the gateway turns the verdict to LocalNetwork.
        TLinkInputs lossyBehind = net(slowGateway, Silent);
        lossyBehind.DnsQueries = TDnsStats::From({{TDnsOutcome::Answered, 9},
                                                  {TDnsOutcome::TimedOut, 1000},
                                                  {TDnsOutcome::TimedOut, 1000},
                                                  {TDnsOutcome::Answered, 9}});
        QTest::newRow("slow gateway, target ignores echoes, DNS queries lost")
            << lossyBehind << V::LocalNetwork << "também sofre";
        // Everything is silent: gateway, target and resolver echoes, name resolution times out
        // after 2000 ms, and all five queries time out. The verdict is LocalNetwork, not Dns, and
        // the text says that not even the gateway answers.
        TLinkInputs allSilent = unresolved(with(net(Silent, Silent), K::NoNameResolution, 0), true, 2000);
        allSilent.Dns = Silent;
        allSilent.DnsQueries = dnsAll(TDnsOutcome::TimedOut);
        QTest::newRow("gateway and all beyond silent") << allSilent << V::LocalNetwork << "nem o gateway";
        // A gateway that ignores echoes while everything else is clean is not a fault, and the
        // text is the plain healthy sentence.
        QTest::newRow("gateway ignores echoes, rest fine") << net(Silent, Clean) << V::Healthy << "conexão saudável.";

        // An HTTP 200 from the check in 50 ms, with connectivity CaptivePortal, is judged a
        // captive portal even though every echo is clean.
        QTest::newRow("login page instead of 204")
            << with(net(Clean, Clean), K::CaptivePortal, 200, 50) << V::CaptivePortal << "portal cativo";

        // The DNS service, judged by its answers to queries.
        TLinkInputs resolverTimesOut = unresolved(with(net(Clean, Clean), K::NoNameResolution, 0), true, 2000);
        resolverTimesOut.DnsQueries = dnsAll(TDnsOutcome::TimedOut);
        QTest::newRow("resolver times out")
            << resolverTimesOut << V::Dns << "não respondeu às consultas (tempo esgotado)";
        // Resolution failed quickly (3 ms, no timeout) and all five queries were refused, so the
        // text says the resolver refused rather than timed out.
        TLinkInputs resolverRefuses = unresolved(with(net(Clean, Clean), K::NoNameResolution, 0), false, 3);
        resolverRefuses.DnsQueries = dnsAll(TDnsOutcome::Refused);
        QTest::newRow("resolver refuses") << resolverRefuses << V::Dns << "recusou as consultas";
        // Only the target name fails to resolve, in 40 ms, while the connectivity check stays
        // online (net's defaults). That is still a Dns verdict.
        QTest::newRow("target name does not resolve")
            << unresolved(net(Clean, Clean), false, 40) << V::Dns << "a resolução de nomes falha";
        // Every measurement answers, but resolving the target took 1500 ms; that alone yields Dns
        // with the text "está lenta".
        TLinkInputs slowName = net(Clean, Clean);
        slowName.ResolveMs = 1500;
        QTest::newRow("slow resolution") << slowName << V::Dns << "está lenta";
        // The resolver ignores ICMP echoes but answers the queries, so its echo stats alone do not
        // make a DNS verdict.
        TLinkInputs dropsIcmp = net(Clean, Clean);
        dropsIcmp.Dns = Silent;
        QTest::newRow("resolver drops ICMP, answers queries") << dropsIcmp << V::Healthy << "conexão saudável.";
        // The measured resolver times out on every query, yet the target name resolved and the
        // check is online. The verdict stays Healthy and the text notes that names resolved
        // anyway.
        TLinkInputs otherResolver = net(Clean, Clean);
        otherResolver.DnsQueries = dnsAll(TDnsOutcome::TimedOut);
        QTest::newRow("measured resolver silent, names resolve and online")
            << otherResolver << V::Healthy << "mas os nomes foram resolvidos";
        // The measured resolver refuses, the names still resolve, and the check got no answer
        // (status 0). The verdict is Blocked; the text gives the firewall explanation first and
        // then goes on to the measured DNS server.
        TLinkInputs refusedLimited = with(net(Clean, Clean), K::Limited, 0);
        refusedLimited.DnsQueries = dnsAll(TDnsOutcome::Refused);
        QTest::newRow("measured resolver refuses, names resolve, check silent")
            << refusedLimited << V::Blocked
            << "não respondeu: um firewall pode estar bloqueando o acesso, ou o "
               "servidor de verificação está fora do ar. O servidor DNS medido";

        // Beyond the gateway.
        QTest::newRow("loss beyond the gateway")
            << net(Clean, Series(10, 6, 40)) << V::Provider << "o destino responde com perda de 40 %";
        // Target replies alternate 40 and 160 ms behind a clean gateway; that jitter is blamed on
        // the provider.
        QTest::newRow("jitter beyond the gateway")
            << net(Clean, Series(10, 10, 40, 120)) << V::Provider << "o destino responde com variação alta";
        // A 403 from the check in 30 ms, with the target silent, is Blocked, and the text quotes
        // the status in place of 204.
        QTest::newRow("proxy answers 403")
            << with(net(Clean, Silent), K::Limited, 403, 30) << V::Blocked << "respondeu HTTP 403 em vez de 204";
        // The check host stays silent while the target answers echoes, so the verdict is Blocked.
        QTest::newRow("check host silent, target answers")
            << with(net(Clean, Clean), K::Limited, 0) << V::Blocked << "o endereço de verificação não respondeu";
        // The check host and the target are both silent behind a clean gateway, so the verdict
        // moves to Provider.
        QTest::newRow("check host and target silent") << with(net(Clean, Silent), K::Limited, 0) << V::Provider
                                                      << "nem o destino nem o endereço de verificação respondem";
        // A target that ignores echoes while the check is online stays Healthy, but the text
        // mentions that the target does not answer ping.
        QTest::newRow("target ignores echoes, online")
            << net(Clean, Silent) << V::Healthy << "O destino não responde a ping";
        // The same silent target, but with a check that took 1500 ms, turns into a Provider
        // verdict, and the text quotes the duration.
        QTest::newRow("target ignores echoes, slow check")
            << with(net(Clean, Silent), K::Online, 204, 1500) << V::Provider
            << "verificação de conectividade levou 1500 ms";
    }

    // Checks the judged verdict against the row. The text is then built from the expected verdict
    // plus the same inputs, and it must start with "Diagnóstico: " and contain the row's words.
    void verdict()
    {
        QFETCH(TLinkInputs, in);
        QFETCH(TLinkVerdict, expected);
        QFETCH(QString, says);
        QCOMPARE(TLinkQuality::Judge(in), expected);
        const QString text = TLinkQuality::VerdictText(expected, in);
        QVERIFY2(text.startsWith(QStringLiteral("Diagnóstico: ")) && text.contains(says), qPrintable(text));
        // A verdict beside clean echoes never speaks of loss.
        const bool lossMeasured = (in.Gateway && in.Gateway->Received < in.Gateway->Sent && in.Gateway->Answered()) ||
                                  (in.Target && in.Target->Received < in.Target->Sent && in.Target->Answered());
        if (!lossMeasured)
            QVERIFY2(!text.contains(QStringLiteral("perda")), qPrintable(text));
    }

    void statsAndLines()
    {
        // 10, lost, 14, 11: jitter over the replies in order = (4 + 3) / 2.
        const TEchoStats stats = TEchoStats::From({10.0, std::nullopt, 14.0, 11.0});
        // Sent counts every sample and Received only the non-null ones, so the loss is 1 of 4,
        // which is 25 %. Min, max and average come from the replies 10, 14 and 11 only, so the
        // average is 35/3 ≈ 11.67.
        QCOMPARE(stats.Sent, 4);
        QCOMPARE(stats.Received, 3);
        QCOMPARE(stats.LossPercent(), 25.0);
        QCOMPARE(stats.MinMs, 10.0);
        QCOMPARE(stats.MaxMs, 14.0);
        QVERIFY(std::abs(stats.AvgMs - 35.0 / 3) < 1e-9);
        QCOMPARE(stats.JitterMs, 3.5);
        // The summary uses decimal commas: timings with one decimal (11.67 becomes "11,7"), jitter
        // with two ("3,50"), and loss as a whole percent.
        QCOMPARE(TLinkQuality::SummaryLine(QStringLiteral("Gateway"), QStringLiteral("10.0.0.1"), stats),
                 QStringLiteral("Gateway 10.0.0.1: enviados 4, recebidos 3, perda 25 %, mín/méd/máx "
                                "10,0/11,7/14,0 ms, jitter 3,50 ms"));
        // With no replies at all, the line stops after the loss and has no timing fields.
        QCOMPARE(TLinkQuality::SummaryLine(QStringLiteral("Destino"), QStringLiteral("x"), Series(10, 0, 0)),
                 QStringLiteral("Destino x: enviados 10, recebidos 0, perda 100 %"));
    }

    void routingTable()
    {
        // Two default routes: the lower metric wins; a host route is not a default.
        const QByteArray table = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                                 "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                 "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                 "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
        bool hasDefault = false;
        // Both wlan0 and eth0 have a default route. eth0's metric of 100 beats wlan0's 600, so
        // eth0's gateway is returned in dotted form, and hasDefault is set.
        QCOMPARE(TLinkQuality::DefaultGatewayFromProcRoute(table, &hasDefault), QStringLiteral("192.0.2.1"));
        QVERIFY(hasDefault);
        const QByteArray local = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                 "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n";
        // Only a route with a non-zero destination remains, so the result is nullopt. hasDefault
        // was true from the previous call and must now read false, which shows the flag is written
        // on every call.
        QCOMPARE(TLinkQuality::DefaultGatewayFromProcRoute(local, &hasDefault), std::nullopt);
        QVERIFY(!hasDefault);
        // A point-to-point default route: a route, no gateway.
        const QByteArray tunnel = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                  "wg0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\n";
        // A zero destination with a zero gateway still counts as a default route (hasDefault
        // true), but there is no gateway address to return.
        QCOMPARE(TLinkQuality::DefaultGatewayFromProcRoute(tunnel, &hasDefault), std::nullopt);
        QVERIFY(hasDefault);

        // Space-separated lines in /proc/net/ipv6_route order, ending with the device name. Both
        // entries have a zero destination. The expected result is the eth0 entry's next hop in
        // compressed form, zoned with its device; the lo entry's next hop is all zeros.
        const QByteArray v6 = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                              "fe800000000000000000000000000001 00000400 00000001 00000000 00450003 eth0\n"
                              "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                              "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
        QCOMPARE(TLinkQuality::DefaultGatewayFromProcIpv6Route(v6, &hasDefault), QStringLiteral("fe80::1%eth0"));
        QVERIFY(hasDefault);
    }

    void dnsServer_data()
    {
        // Each row pairs resolv.conf text with an optional upstream file; "expected" is the server
        // to pick, or empty when none can be picked.
        QTest::addColumn<QByteArray>("resolvConf");
        QTest::addColumn<QByteArray>("upstream");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("# by hand\nsearch lan\nnameserver 192.168.1.1\nnameserver 8.8.8.8\n")
                               << QByteArray() << QStringLiteral("192.168.1.1");
        QTest::newRow("systemd-resolved stub")
            << QByteArray("nameserver 127.0.0.53\noptions edns0 trust-ad\n")
            << QByteArray("nameserver 10.1.2.3\nnameserver 10.1.2.4\n") << QStringLiteral("10.1.2.3");
        // A stub with no upstream list leaves nothing to pick; the same holds for a file with no
        // nameserver line.
        QTest::newRow("stub, upstream unknown") << QByteArray("nameserver 127.0.0.53\n") << QByteArray() << QString();
        QTest::newRow("none") << QByteArray("search lan\n") << QByteArray() << QString();
        // ";rm" is not an address and is skipped, leaving ::1 as the first usable server.
        QTest::newRow("junk ignored") << QByteArray("nameserver ;rm\nnameserver ::1\n") << QByteArray()
                                      << QStringLiteral("::1");
    }

    void dnsServer()
    {
        QFETCH(QByteArray, resolvConf);
        QFETCH(QByteArray, upstream);
        QFETCH(QString, expected);
        QString note;
        // Both texts go through NameServers before PickDnsServer chooses. The note is an
        // out-parameter.
        const QString picked = TLinkQuality::PickDnsServer(TLinkQuality::NameServers(resolvConf),
                                                           TLinkQuality::NameServers(upstream), &note);
        QCOMPARE(picked, expected);
        // A note is written exactly when no server is picked, and left empty when one is.
        QCOMPARE(note.isEmpty(), !expected.isEmpty());
    }

    // QUILLMAR_GATEWAY / QUILLMAR_DNS_SERVER: only a numeric address takes
    // the place of what the system reports; an IPv6 zone only when it names
    // an interface of this machine.
    void addressSettings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("taken"); // empty: the system's address stays
        // Zone rows name the first real interface so that they refer to an interface present on
        // this machine; without one, the data function fails.
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        QVERIFY(!interfaces.isEmpty());
        const QNetworkInterface some = interfaces.first();
        // Spaces around the address are trimmed before it is taken.
        QTest::newRow("IPv4") << " 127.0.0.2 " << "127.0.0.2";
        QTest::newRow("IPv6") << "::1" << "::1";
        QTest::newRow("zone by name") << "fe80::1%" + some.name() << "fe80::1%" + some.name();
        // "%%1" keeps one literal '%' and puts the interface index after it, making a numeric
        // zone.
        QTest::newRow("zone by index") << QStringLiteral("fe80::1%%1").arg(some.index())
                                       << QStringLiteral("fe80::1%%1").arg(some.index());
        // A zone holding shell syntax is refused, and the system's addresses stay.
        QTest::newRow("command in the zone") << "::1%$(touch x)" << QString();
        QTest::newRow("unknown interface") << "fe80::1%quillmar-none0" << QString();
        // A zone on an IPv4 address is refused, even when it names a real interface.
        QTest::newRow("zone on IPv4") << "127.0.0.2%" + some.name() << QString();
        // Host names are never taken as overrides, and an empty setting changes nothing.
        QTest::newRow("name") << "gateway.example" << QString();
        QTest::newRow("empty") << "" << QString();
    }

    void addressSettings()
    {
        QFETCH(QString, setting);
        QFETCH(QString, taken);
        TLinkQuality::SetDiscovery([] {
            return TLinkDiscovery{true, QStringLiteral("10.9.9.1"), QStringLiteral("10.9.9.53"), {}};
        });
        // The same setting is passed for both overrides, so each field holds either the taken
        // address or the stub's value.
        const TLinkDiscovery found = TLinkQuality::Discover(setting, setting);
        QCOMPARE(found.Gateway, taken.isEmpty() ? QStringLiteral("10.9.9.1") : taken);
        QCOMPARE(found.DnsServer, taken.isEmpty() ? QStringLiteral("10.9.9.53") : taken);
    }

    void connectivity_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<TConnectivityKind>("expected");
        QTest::addColumn<long>("status");
        QTest::addColumn<QString>("detail"); // in pt-BR, never libcurl's English
        QTest::newRow("204") << QByteArray("/generate_204") << TConnectivityKind::Online << 204L << QString();
        // A 200 page where 204 was expected means a captive portal; the detail quotes both
        // statuses in Portuguese.
        QTest::newRow("login page") << QByteArray("/login") << TConnectivityKind::CaptivePortal << 200L
                                    << QStringLiteral("resposta HTTP 200 em vez de 204");
        // The 302 from "/portal" is followed to "/login", so the recorded status is the final 200,
        // not the redirect.
        QTest::newRow("redirect to login") << QByteArray("/portal") << TConnectivityKind::CaptivePortal << 200L
                                           << QStringLiteral("resposta HTTP 200 em vez de 204");
        QTest::newRow("511") << QByteArray("/auth") << TConnectivityKind::CaptivePortal << 511L
                             << QStringLiteral("resposta HTTP 511 em vez de 204");
        // A 503 is not a portal; it is recorded as limited connectivity.
        QTest::newRow("server error") << QByteArray("/broken") << TConnectivityKind::Limited << 503L
                                      << QStringLiteral("resposta HTTP 503 em vez de 204");
        // A peer that accepts but never answers gives status 0 and a detail naming the 2 s limit.
        QTest::newRow("silent peer") << QByteArray("/silent") << TConnectivityKind::Limited << 0L
                                     << QStringLiteral("sem resposta em 2 s");
    }

    void connectivity()
    {
        QFETCH(QByteArray, path);
        QFETCH(TConnectivityKind, expected);
        QFETCH(long, status);
        QFETCH(QString, detail);
        TLoopbackHttpServer server(&Route);
        QElapsedTimer clock;
        clock.start();
        // The second argument is true here; connectivityWithoutNetwork shows that passing false
        // yields NoNetwork for the same kind of URL.
        const TConnectivityResult result = TConnectivityVerdict::Check(QString::fromLatin1(server.Url(path)), true);
        QCOMPARE(result.Kind, expected);
        QCOMPARE(result.HttpStatus, status);
        QCOMPARE(result.Detail, detail);
        // A silent peer is cut off by the budget, not waited for.
        QVERIFY2(clock.elapsed() < 3 * TConnectivityVerdict::ProbeTimeoutMs,
                 qPrintable(QString::number(clock.elapsed())));
    }

    void connectivityWithoutNetwork()
    {
        // With false, even a closed port is reported as NoNetwork.
        QCOMPARE(TConnectivityVerdict::Check(QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort()), false).Kind,
                 TConnectivityKind::NoNetwork);
        // With true, a refused connection is Limited, and the detail says the connection was
        // refused or the server was unreachable.
        const TConnectivityResult refused =
            TConnectivityVerdict::Check(QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort()), true);
        QCOMPARE(refused.Kind, TConnectivityKind::Limited);
        QCOMPARE(refused.Detail, QStringLiteral("conexão recusada ou servidor inalcançável"));
    }

    // The whole test on loopback: real echoes (ICMP socket or the system's
    // ping), stand-ins for the gateway and DNS lookups.
    void runOnLoopback()
    {
        TLoopbackHttpServer server(&Route);
        const TLoopbackDnsServer resolver(TLoopbackDnsServer::TMode::Answer, QHostAddress(QStringLiteral("127.0.0.3")));
        // Gateway and DNS server are both loopback addresses, so real echoes reach them and every
        // series should answer in full.
        TLinkQuality::SetDiscovery([] {
            return TLinkDiscovery{true, QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), {}};
        });
        // The sink collects lines as they are produced; they must match result.Lines exactly and
        // in order.
        QStringList streamed;
        TLinkQuality::TOptions options;
        options.TargetHost = QStringLiteral("127.0.0.1");
        options.ConnectivityUrl = QString::fromLatin1(server.Url("/generate_204"));
        options.DnsPort = resolver.Port();
        const TLinkQuality::TResult result =
            TLinkQuality::Run(options, [&streamed](const QString &line) { streamed.append(line); });
        QCOMPARE(streamed, result.Lines);
        QCOMPARE(result.Verdict, TLinkVerdict::Healthy);
        // Each of the three echo series (gateway, DNS, target) must exist and have EchoCount sent
        // and EchoCount received.
        for (const auto *stats : {&result.Inputs.Gateway, &result.Inputs.Dns, &result.Inputs.Target}) {
            QVERIFY(stats->has_value());
            QCOMPARE((*stats)->Sent, TLinkQuality::EchoCount);
            QCOMPARE((*stats)->Received, TLinkQuality::EchoCount);
        }
        // Every reply prints one "  resposta de " line, so three full series give exactly three
        // times EchoCount such lines.
        QCOMPARE(streamed.filter(QStringLiteral("  resposta de ")).size(), 3 * TLinkQuality::EchoCount);
        QVERIFY(streamed.contains(QStringLiteral("Conectividade: online")));
        QCOMPARE(result.Inputs.DnsQueries->Answered, TLinkQuality::DnsQueryCount);
        // On a clean loopback run, the last line equals the verdict text built without inputs.
        QCOMPARE(streamed.last(), TLinkQuality::VerdictText(TLinkVerdict::Healthy));
    }

    // Replies and losses stream as they happen, then the verdict says where.
    void lossStreamsAndLocatesTheProblem()
    {
        TLoopbackHttpServer server(&Route);
        // Discovery supplies a gateway but no DNS server, plus a note that must appear after
        // "Servidor DNS:".
        TLinkQuality::SetDiscovery([] {
            return TLinkDiscovery{true, QStringLiteral("10.9.9.1"), QString(),
                                  QStringLiteral("nenhum servidor DNS configurado")};
        });
        // Every address loses every odd-indexed request, so both gateway and target show 50 %
        // loss, and the verdict lands on LocalNetwork.
        TLinkQuality::SetEchoRunner(
            [](const QString &address, int count, int, int, const TLinkQuality::TLineSink &out) {
                TRtts rtts;
                for (int i = 0; i < count; ++i) {
                    // Half of everything lost: the gateway and what lies behind it.
                    const bool lost = i % 2 == 1;
                    rtts.push_back(lost ? std::nullopt : std::optional<double>(1.5));
                    // Sequence numbers in ReplyLine start at 1, so the first loss is printed as
                    // seq=2.
                    out(TLinkQuality::ReplyLine(address, i + 1, rtts.back()));
                }
                return rtts;
            });
        TLinkQuality::TOptions options;
        options.TargetHost = QStringLiteral("127.0.0.1");
        options.ConnectivityUrl = QString::fromLatin1(server.Url("/generate_204"));
        // An empty sink is accepted; the lines are still gathered in result.Lines.
        const TLinkQuality::TResult result = TLinkQuality::Run(options, {});
        QCOMPARE(result.Verdict, TLinkVerdict::LocalNetwork);
        QVERIFY(result.Lines.contains(QStringLiteral("  sem resposta de 10.9.9.1: seq=2 (tempo esgotado)")));
        QVERIFY(result.Lines.contains(QStringLiteral("Servidor DNS: nenhum servidor DNS configurado")));
        // The gateway summary line must appear exactly once.
        QVERIFY(result.Lines.filter(QStringLiteral("Gateway 10.9.9.1: enviados 10, recebidos 5, perda 50 %")).size() ==
                1);
    }

#ifndef Q_OS_WIN
    // Real queries through the system's resolver library to a stand-in:
    // what the server does is what the query reports.
    void dnsQueries_data()
    {
        QTest::addColumn<TLoopbackDnsServer::TMode>("mode");
        QTest::addColumn<QString>("address");
        QTest::addColumn<TDnsOutcome>("expected");
        using M = TLoopbackDnsServer::TMode;
        QTest::newRow("answers") << M::Answer << "127.0.0.1" << TDnsOutcome::Answered;
        QTest::newRow("answers over IPv6") << M::Answer << "::1" << TDnsOutcome::Answered;
        // A "no such name" reply still counts as Answered, because the server responded.
        QTest::newRow("no such name is an answer") << M::NoSuchName << "127.0.0.1" << TDnsOutcome::Answered;
        QTest::newRow("SERVFAIL") << M::ServerFailure << "127.0.0.1" << TDnsOutcome::ServerFailure;
        QTest::newRow("REFUSED") << M::Refuse << "127.0.0.1" << TDnsOutcome::Refused;
        // A server that never replies must come back as TimedOut, with its timing checked in
        // dnsQueries.
        QTest::newRow("never answers") << M::Silent << "127.0.0.1" << TDnsOutcome::TimedOut;
    }

    void dnsQueries()
    {
        QFETCH(TLoopbackDnsServer::TMode, mode);
        QFETCH(QString, address);
        QFETCH(TDnsOutcome, expected);
        const TLoopbackDnsServer server(mode, QHostAddress(address));
        if (server.Port() == 0)
            QSKIP("no loopback address of this family");
        const std::optional<TDnsAnswer> answer =
            TLinkQuality::QueryDns(address, server.Port(), QStringLiteral("example.com"), 1000);
        QVERIFY(answer);
        QCOMPARE(answer->Outcome, expected);
        QCOMPARE(server.Questions(), QList<QByteArray>{"example.com"});
        // A timeout must not be reported before roughly the full 1000 ms limit; 900 ms leaves some
        // slack for timer precision.
        if (expected == TDnsOutcome::TimedOut)
            QVERIFY2(answer->Ms >= 900, qPrintable(QString::number(answer->Ms)));
    }

    void dnsQueryToAClosedPort()
    {
        // A port with no listener comes back as an answer with outcome Refused, not as TimedOut or
        // a missing answer.
        const std::optional<TDnsAnswer> answer =
            TLinkQuality::QueryDns(QStringLiteral("127.0.0.1"), ClosedPort(), QStringLiteral("example.com"), 1000);
        QVERIFY(answer);
        QCOMPARE(answer->Outcome, TDnsOutcome::Refused);
    }

    // The whole test against stand-ins: echoes scripted per address, the DNS
    // server and the connectivity address on loopback. The last line names
    // the simulated fault and nothing else.
    void conditions_data()
    {
        QTest::addColumn<double>("gatewayMs");    // -1: ignores echoes
        QTest::addColumn<double>("targetMs");     // -1: ignores echoes
        QTest::addColumn<bool>("dnsAnswersEcho"); // the resolver answers ping
        QTest::addColumn<TLoopbackDnsServer::TMode>("dns");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<TLinkVerdict>("expected");
        QTest::addColumn<QStringList>("says");
        using M = TLoopbackDnsServer::TMode;
        using V = TLinkVerdict;
        // A 150 ms gateway with a 0.09 ms target stays Healthy; the final line opens with the
        // healthy sentence and then notes the slow gateway.
        QTest::newRow("slow gateway echo, fast path")
            << 150.0 << 0.09 << true << M::Answer << QByteArray("/generate_204") << V::Healthy
            << QStringList{"Diagnóstico: conexão saudável. O gateway responde devagar (média de 150,0 ms)"};
        // The target ignores echoes and "/proxy" returns 403, so the verdict is Blocked.
        QTest::newRow("proxy's 403") << 1.0 << -1.0 << true << M::Answer << QByteArray("/proxy") << V::Blocked
                                     << QStringList{"respondeu HTTP 403 em vez de 204"};
        // "/silent" accepts the check but never answers, while gateway and target reply, so the
        // verdict is Blocked.
        QTest::newRow("silent check host") << 1.0 << 2.0 << true << M::Answer << QByteArray("/silent") << V::Blocked
                                           << QStringList{"o endereço de verificação não respondeu"};
        // A target that loses all ten echoes while the check is online stays Healthy; both its
        // summary and the ping note must appear.
        QTest::newRow("target ignores echoes")
            << 1.0 << -1.0 << true << M::Answer << QByteArray("/generate_204") << V::Healthy
            << QStringList{"Destino 127.0.0.1: enviados 10, recebidos 0, perda 100 %",
                           "O destino não responde a ping (muitos sites grandes não respondem)"};
        // The resolver's own echoes are lost, but all five queries are answered, so the verdict is
        // still Healthy.
        QTest::newRow("resolver drops ICMP, answers queries")
            << 1.0 << 2.0 << false << M::Answer << QByteArray("/generate_204") << V::Healthy
            << QStringList{"Consultas DNS a 127.0.0.1 (example.com, tipo A): enviadas 5, respondidas 5, sem resposta 0",
                           "Diagnóstico: conexão saudável."};
        QTest::newRow("resolver times out")
            << 1.0 << 2.0 << true << M::Silent << QByteArray("/generate_204") << V::Healthy
            << QStringList{"  consulta 1 a 127.0.0.1: sem resposta (tempo esgotado)",
                           "Consultas DNS a 127.0.0.1 (example.com, tipo A): enviadas 5, respondidas 0, sem resposta 5",
                           "O servidor DNS medido não respondeu bem às consultas"};
    }

    void conditions()
    {
        QFETCH(double, gatewayMs);
        QFETCH(double, targetMs);
        QFETCH(bool, dnsAnswersEcho);
        QFETCH(TLoopbackDnsServer::TMode, dns);
        QFETCH(QByteArray, path);
        QFETCH(TLinkVerdict, expected);
        QFETCH(QStringList, says);
        TLoopbackHttpServer http(&Route);
        const TLoopbackDnsServer resolver(dns);
        TLinkQuality::SetDiscovery([] {
            return TLinkDiscovery{true, QStringLiteral("10.9.9.1"), QStringLiteral("127.0.0.1"), {}};
        });
        // Counts the series requested for 127.0.0.1. It is captured by reference and starts at
        // zero for each row, because each row calls conditions() afresh.
        int loopbackSeries = 0;
        TLinkQuality::SetEchoRunner(
            [&](const QString &address, int count, int, int, const TLinkQuality::TLineSink &out) {
                // The DNS server and the target share 127.0.0.1: the DNS server's
                // series comes first.
                double ms = targetMs;
                if (address == QLatin1String("10.9.9.1"))
                    ms = gatewayMs;
                else if (loopbackSeries++ == 0)
                    ms = dnsAnswersEcho ? 3.0 : -1.0;
                TRtts rtts;
                for (int i = 0; i < count; ++i) {
                    // A negative time marks the whole series as lost. Odd indices add 0.01 ms, so
                    // a series is not perfectly flat.
                    rtts.push_back(ms < 0 ? std::nullopt : std::optional<double>(ms + (i % 2) * 0.01));
                    out(TLinkQuality::ReplyLine(address, i + 1, rtts.back()));
                }
                return rtts;
            });
        TLinkQuality::TOptions options;
        options.TargetHost = QStringLiteral("127.0.0.1");
        options.ConnectivityUrl = QString::fromLatin1(http.Url(path));
        options.DnsPort = resolver.Port();
        const TLinkQuality::TResult result = TLinkQuality::Run(options, {});
        const QString text = result.Lines.join(QLatin1Char('\n'));
        QCOMPARE(result.Verdict, expected);
        // The final line must be exactly the verdict text for these inputs.
        QCOMPARE(result.Lines.last(), TLinkQuality::VerdictText(expected, result.Inputs));
        for (const QString &words : says)
            QVERIFY2(text.contains(words), qPrintable(text));
        // No row may report a "nome não encontrado" (name not found) line.
        QVERIFY2(!text.contains(QStringLiteral("nome não encontrado")), qPrintable(text));
        QCOMPARE(resolver.Questions().size(), TLinkQuality::DnsQueryCount);
    }

    // Without ICMP sockets the system's ping runs through the process tree:
    // its replies and losses are read as ping prints them, every request is
    // settled once, and a ping that does not end is ended.
    void pingFallback_data()
    {
        // "program" is the full argument list to run in place of ping; in "rtts", -1 marks a lost
        // request.
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QList<double>>("rtts"); // -1: lost
        QTest::addColumn<QString>("firstLine");
        // EmitPath gives the helper program that prints the rows' lines the way ping would, so the
        // parser can be tested without a real ping.
        const QString stand = EmitPath();
        const QString reply1 = QStringLiteral("64 bytes from 127.0.0.9: icmp_seq=1 ttl=64 time=0.045 ms");
        const QString reply3 = QStringLiteral("64 bytes from 127.0.0.9: icmp_seq=3 ttl=64 time=12.5 ms");
        // Seq 1 replies in 0.045 ms, seq 2 is reported as not yet answered and counts as lost, and
        // seq 3 replies in 12.5 ms. The PING header yields no line, so the first line is the reply
        // for seq 1.
        QTest::newRow("replies and a loss")
            << QStringList{stand, "--line", "PING 127.0.0.9 (127.0.0.9) 56(84) bytes of data.", "--line", reply1,
                           "--line", "no answer yet for icmp_seq=2", "--line", reply3}
            << QList<double>{0.045, -1, 12.5} << TLinkQuality::ReplyLine(QStringLiteral("127.0.0.9"), 1, 0.045);
        // Seq 3 arrives first, then its duplicate, then a late "no answer" for it, and seq 1 comes
        // last. Each request is settled once: seq 3 keeps 12.5, seq 1 still counts, and seq 2 is
        // never mentioned, so it is lost.
        QTest::newRow("duplicate and late lines count once")
            << QStringList{stand, "--line", reply3, "--line", reply3 + " (DUP!)", "--line",
                           "no answer yet for icmp_seq=3", "--line", reply1}
            << QList<double>{0.045, -1, 12.5} << TLinkQuality::ReplyLine(QStringLiteral("127.0.0.9"), 3, 12.5);
        // The helper ignores SIGTERM and sleeps after printing seq 1. CommandEchoes must still
        // return, with seqs 2 and 3 lost.
        QTest::newRow("never ends, ignores SIGTERM")
            << QStringList{stand, "--ignore-term", "", "--line", reply1, "--sleep-ms", "600000"}
            << QList<double>{0.045, -1, -1} << TLinkQuality::ReplyLine(QStringLiteral("127.0.0.9"), 1, 0.045);
        // A program that does not exist gives three losses, and the first line starts with the
        // "ping indisponível" message.
        QTest::newRow("no ping on the system")
            << QStringList{"quillmar-no-such-ping-42", "-n"} << QList<double>{-1, -1, -1}
            << QStringLiteral("  ping indisponível: ");
    }
    void pingFallback()
    {
        QFETCH(QStringList, program);
        QFETCH(QList<double>, rtts);
        QFETCH(QString, firstLine);
        QStringList lines;
        // Runs three requests with 200 and 1000 as the timing arguments, the same values that
        // pingCommandIsFixed turns into "-i 0.2" and "-W 1".
        const TRtts got = TLinkQuality::CommandEchoes(program, QStringLiteral("127.0.0.9"), 3, 200, 1000,
                                                      [&](const QString &line) { lines << line; });
        // The result has exactly one entry per request asked for, whatever the program printed.
        QCOMPARE(int(got.size()), rtts.size());
        for (int i = 0; i < rtts.size(); ++i)
            QCOMPARE(got[size_t(i)].value_or(-1), rtts[i]);
        QVERIFY2(lines.value(0).startsWith(firstLine), qPrintable(lines.join(QLatin1Char('\n'))));
        // One line per request, each request once.
        QCOMPARE(lines.filter(QStringLiteral("127.0.0.9")).size(), 3);
    }

    void pingCommandIsFixed()
    {
        // LC_ALL=C makes ping print in the C locale that the parser reads. -O makes it report
        // requests still without a reply; count 10, 200 ms and 1000 ms become "-c 10", "-i 0.2"
        // and "-W 1"; the address is passed last as a single argument.
        const QStringList command = TLinkQuality::PingCommand(QStringLiteral("192.0.2.1"), 10, 200, 1000);
        QCOMPARE(command, (QStringList{"env", "LC_ALL=C", "ping", "-n", "-O", "-c", "10", "-i", "0.2", "-W", "1",
                                       "192.0.2.1"}));
    }
#endif

    // quillmar --report: no window, no display, UTF-8, exit 0.
    void reportFromTheCommandLine_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("connectivity");
        QTest::addColumn<QString>("verdict");
        // Each row pairs a check path with the connectivity line and the verdict text the report
        // must show.
        QTest::newRow("online") << QByteArray("/generate_204") << QStringLiteral("Conectividade: online")
                                << TLinkQuality::VerdictText(TLinkVerdict::Healthy);
        QTest::newRow("captive portal") << QByteArray("/login")
                                        << QStringLiteral("Conectividade: portal cativo (a rede pede login)")
                                        << TLinkQuality::VerdictText(TLinkVerdict::CaptivePortal);
    }

    void reportFromTheCommandLine()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, connectivity);
        QFETCH(QString, verdict);
        TLoopbackHttpServer server(&Route);
        QProcess program;
        // Removing the display variables forces the program to run with no display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Every address the report uses points at loopback: the check server, the target, and the
        // gateway and DNS overrides.
        env.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"), QString::fromLatin1(server.Url(path)));
        env.insert(QStringLiteral("QUILLMAR_TARGET_HOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("QUILLMAR_GATEWAY"), QStringLiteral("127.0.0.2"));
        env.insert(QStringLiteral("QUILLMAR_DNS_SERVER"), QStringLiteral("127.0.0.3"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUILLMAR_APP_PATH), {QStringLiteral("--report")});
        // Allows up to 60 s for the whole report to finish, then requires a normal exit with code
        // 0.
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QByteArray out = program.readAllStandardOutput();
        // Strict UTF-8 decoding; hasError confirms that stdout is valid UTF-8, accented text
        // included.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(out);
        QVERIFY(!utf8.hasError());
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Relatório do atendimento"));
        // The answer first: the summary opens with the test's diagnosis.
        QCOMPARE(lines.mid(4, 3), (QStringList{QStringLiteral("== Resumo =="), verdict, connectivity}));
        QVERIFY2(lines.contains(connectivity), qPrintable(text));
        // Nothing answers DNS on 127.0.0.3: the healthy verdict says so after its first sentence.
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.startsWith(verdict); }),
                 qPrintable(text));
        // The target's summary line, with ten of ten replies, appears exactly once.
        QVERIFY2(lines.filter(QStringLiteral("Destino 127.0.0.1: enviados 10, recebidos 10, perda 0 %")).size() == 1,
                 qPrintable(text));
        // The report must not contain a "Teste de velocidade" section.
        QVERIFY(!text.contains(QStringLiteral("Teste de velocidade")));
    }

    // Every command line the program answers without a window: no display
    // needed, an error on stderr with exit code 2, never the toolkit's abort.
    void commandLine_data()
    {
        // "out" must be contained in stdout, and "err" must start stderr; an empty "err" accepts
        // any stderr.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const QByteArray usage = "Uso: quillmar [opção]";
        // Help succeeds and mentions --report on stdout.
        QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray("--report") << QByteArray();
        QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("Quillmar " QUILLMAR_VERSION "\n")
                                 << QByteArray();
        // An unknown option prints the error, a blank line, then the usage text, and exits with
        // code 2.
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << QByteArray()
                                        << QByteArray("quillmar: opção desconhecida: --frobnicate\n\n" + usage);
        // A target containing ';' is rejected as invalid and quoted back.
        QTest::newRow("shell in the host") << QStringList{"--link-quality-test", "alvo.test;id"} << 2 << QByteArray()
                                           << QByteArray("quillmar: destino inválido: \"alvo.test;id\"");
        // A target starting with '-' is rejected rather than taken as a host.
        QTest::newRow("option as the host") << QStringList{"--link-quality-test", "-c9"} << 2 << QByteArray()
                                            << QByteArray("quillmar: destino inválido: \"-c9\"");
        // Anything after --report is an extra argument, even in the "--type=" form.
        QTest::newRow("engine switch after the report")
            << QStringList{"--report", "--type=x"} << 2 << QByteArray()
            << QByteArray("quillmar: argumento a mais: --type=x\n\n" + usage);
        // Written after --link-quality-test, the "--type=renderer" switch is judged as a host and
        // rejected.
        QTest::newRow("engine switch as the host")
            << QStringList{"--link-quality-test", "--type=renderer"} << 2 << QByteArray()
            << QByteArray("quillmar: destino inválido: \"--type=renderer\"");
        // This form of "--type=" is treated as an unknown option and followed by the usage text.
        QTest::newRow("not the engine's switch form")
            << QStringList{"--type=Renderer;x"} << 2 << QByteArray()
            << QByteArray("quillmar: opção desconhecida: --type=Renderer;x\n\n" + usage);
        // Only one target is taken; the second is reported as an extra argument.
        QTest::newRow("a second host") << QStringList{"--link-quality-test", "a.test", "b.test"} << 2 << QByteArray()
                                       << QByteArray("quillmar: argumento a mais: b.test");
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUILLMAR_APP_PATH), arguments);
        QVERIFY(program.waitForFinished(20000));
        const QByteArray stdOut = program.readAllStandardOutput();
        const QByteArray stdErr = program.readAllStandardError();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        // An empty "out" requires stdout to be completely empty, since contains() with an empty
        // array always holds.
        QVERIFY2(stdOut.contains(out) && (!out.isEmpty() || stdOut.isEmpty()), stdOut.constData());
        QVERIFY2(stdErr.startsWith(err), stdErr.constData());
    }

    // A fully qualified name (final dot) is a name to test, not an error:
    // the test starts (and is ended once it has).
    void trailingDotIsAName()
    {
        // Only DISPLAY is removed here. The gateway and DNS overrides keep the test's discovery on
        // loopback addresses.
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("QUILLMAR_GATEWAY"), QStringLiteral("127.0.0.2"));
        env.insert(QStringLiteral("QUILLMAR_DNS_SERVER"), QStringLiteral("127.0.0.3"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUILLMAR_APP_PATH), {TLinkQuality::CommandSwitch, QStringLiteral("alvo.test.")});
        // Waits for the first output line; the heading proves that a name ending in a dot started
        // the test instead of being rejected.
        QVERIFY(program.waitForReadyRead(20000));
        QVERIFY(program.readLine().startsWith("Teste de qualidade da conexão"));
        // The process is killed once it has started; stderr must still be empty, so no error was
        // printed before that point.
        program.kill();
        program.waitForFinished(5000);
        QVERIFY(program.readAllStandardError().isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestLinkQuality)
#include "tst_linkquality.moc"
