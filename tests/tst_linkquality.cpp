#include "helpers/Connectivity.Verdict.h"
#include "network/Network.LinkQuality.h"

#include "tools/EmitCommand.h"
#include "tools/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QProcess>
#include <QStringDecoder>
#include <QTest>

#include <cmath>

namespace {

using TRtts = std::vector<std::optional<double>>;

TEchoStats Series(int sent, int received, double rtt, double spread = 0)
{
    TRtts rtts;
    for (int i = 0; i < sent; ++i)
        rtts.push_back(i < received ? std::optional<double>(rtt + ((i % 2) ? spread : 0)) : std::nullopt);
    return TEchoStats::From(rtts);
}

const TEchoStats Clean = Series(10, 10, 2);
const TEchoStats Silent = Series(10, 0, 0);

void Route(const TLoopbackRequest &request, QTcpSocket *socket)
{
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
    // "/silent": accepted, never answered.
}

// A port on loopback that nothing listens on.
quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

class TestLinkQuality : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        TLinkQuality::SetDiscovery(nullptr);
        TLinkQuality::SetEchoRunner(nullptr);
    }

    void verdict_data()
    {
        QTest::addColumn<bool>("route");
        QTest::addColumn<std::optional<TEchoStats>>("gateway");
        QTest::addColumn<std::optional<TEchoStats>>("dns");
        QTest::addColumn<std::optional<TEchoStats>>("target");
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<double>("resolveMs");
        QTest::addColumn<TConnectivityKind>("connectivity");
        QTest::addColumn<TLinkVerdict>("expected");

        using K = TConnectivityKind;
        using V = TLinkVerdict;
        const std::optional<TEchoStats> none;
        const auto s = [](const TEchoStats &stats) { return std::optional<TEchoStats>(stats); };
        QTest::newRow("all clean") << true << s(Clean) << s(Clean) << s(Series(10, 10, 30)) << true << 20.0 << K::Online
                                   << V::Healthy;
        QTest::newRow("no default route")
            << false << none << none << none << true << 5.0 << K::NoNetwork << V::NoNetwork;
        QTest::newRow("gateway loses 3 of 10")
            << true << s(Series(10, 7, 3)) << s(Clean) << s(Clean) << true << 20.0 << K::Online << V::LocalNetwork;
        QTest::newRow("gateway jitter (Wi-Fi)")
            << true << s(Series(10, 10, 5, 60)) << s(Clean) << s(Clean) << true << 20.0 << K::Online << V::LocalNetwork;
        QTest::newRow("gateway slow") << true << s(Series(10, 10, 150)) << s(Clean) << s(Clean) << true << 20.0
                                      << K::Online << V::LocalNetwork;
        QTest::newRow("gateway and all beyond silent")
            << true << s(Silent) << s(Silent) << s(Silent) << false << 2000.0 << K::NoNameResolution << V::LocalNetwork;
        QTest::newRow("gateway ignores echoes, rest fine")
            << true << s(Silent) << s(Clean) << s(Clean) << true << 20.0 << K::Online << V::Healthy;
        QTest::newRow("login page instead of 204")
            << true << s(Clean) << s(Clean) << s(Clean) << true << 20.0 << K::CaptivePortal << V::CaptivePortal;
        QTest::newRow("DNS server silent, gateway answers")
            << true << s(Clean) << s(Silent) << none << false << 2000.0 << K::NoNameResolution << V::Dns;
        QTest::newRow("target name does not resolve")
            << true << s(Clean) << s(Clean) << none << false << 40.0 << K::Online << V::Dns;
        QTest::newRow("slow resolution") << true << s(Clean) << s(Clean) << s(Clean) << true << 1500.0 << K::Online
                                         << V::Dns;
        QTest::newRow("DNS server ignores echoes, names resolve")
            << true << s(Clean) << s(Silent) << s(Clean) << true << 20.0 << K::Online << V::Healthy;
        QTest::newRow("loss beyond the gateway")
            << true << s(Clean) << s(Clean) << s(Series(10, 6, 40)) << true << 20.0 << K::Online << V::Provider;
        QTest::newRow("jitter beyond the gateway")
            << true << s(Clean) << s(Clean) << s(Series(10, 10, 40, 120)) << true << 20.0 << K::Online << V::Provider;
        QTest::newRow("connects but times out")
            << true << s(Clean) << s(Clean) << s(Silent) << true << 20.0 << K::Limited << V::Provider;
        QTest::newRow("target ignores echoes, online")
            << true << s(Clean) << s(Clean) << s(Silent) << true << 20.0 << K::Online << V::Healthy;
    }

    void verdict()
    {
        QFETCH(bool, route);
        QFETCH(std::optional<TEchoStats>, gateway);
        QFETCH(std::optional<TEchoStats>, dns);
        QFETCH(std::optional<TEchoStats>, target);
        QFETCH(bool, resolved);
        QFETCH(double, resolveMs);
        QFETCH(TConnectivityKind, connectivity);
        QFETCH(TLinkVerdict, expected);
        TLinkInputs in;
        in.HasDefaultRoute = route;
        in.Gateway = gateway;
        in.Dns = dns;
        in.Target = target;
        in.TargetResolved = resolved;
        in.ResolveMs = resolveMs;
        in.Connectivity = connectivity;
        QCOMPARE(TLinkQuality::Judge(in), expected);
    }

    void statsAndLines()
    {
        // 10, lost, 14, 11: jitter over the replies in order = (4 + 3) / 2.
        const TEchoStats stats = TEchoStats::From({10.0, std::nullopt, 14.0, 11.0});
        QCOMPARE(stats.Sent, 4);
        QCOMPARE(stats.Received, 3);
        QCOMPARE(stats.LossPercent(), 25.0);
        QCOMPARE(stats.MinMs, 10.0);
        QCOMPARE(stats.MaxMs, 14.0);
        QVERIFY(std::abs(stats.AvgMs - 35.0 / 3) < 1e-9);
        QCOMPARE(stats.JitterMs, 3.5);
        QCOMPARE(TLinkQuality::SummaryLine(QStringLiteral("Gateway"), QStringLiteral("10.0.0.1"), stats),
                 QStringLiteral("Gateway 10.0.0.1: enviados 4, recebidos 3, perda 25 %, mín/méd/máx "
                                "10,0/11,7/14,0 ms, jitter 3,50 ms"));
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
        QCOMPARE(TLinkQuality::DefaultGatewayFromProcRoute(table, &hasDefault), QStringLiteral("192.0.2.1"));
        QVERIFY(hasDefault);
        const QByteArray local = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                 "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n";
        QCOMPARE(TLinkQuality::DefaultGatewayFromProcRoute(local, &hasDefault), std::nullopt);
        QVERIFY(!hasDefault);
        // A point-to-point default route: a route, no gateway.
        const QByteArray tunnel = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                  "wg0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\n";
        QCOMPARE(TLinkQuality::DefaultGatewayFromProcRoute(tunnel, &hasDefault), std::nullopt);
        QVERIFY(hasDefault);

        const QByteArray v6 = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                              "fe800000000000000000000000000001 00000400 00000001 00000000 00450003 eth0\n"
                              "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                              "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
        QCOMPARE(TLinkQuality::DefaultGatewayFromProcIpv6Route(v6, &hasDefault), QStringLiteral("fe80::1%eth0"));
        QVERIFY(hasDefault);
    }

    void dnsServer_data()
    {
        QTest::addColumn<QByteArray>("resolvConf");
        QTest::addColumn<QByteArray>("upstream");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("# by hand\nsearch lan\nnameserver 192.168.1.1\nnameserver 8.8.8.8\n")
                               << QByteArray() << QStringLiteral("192.168.1.1");
        QTest::newRow("systemd-resolved stub")
            << QByteArray("nameserver 127.0.0.53\noptions edns0 trust-ad\n")
            << QByteArray("nameserver 10.1.2.3\nnameserver 10.1.2.4\n") << QStringLiteral("10.1.2.3");
        QTest::newRow("stub, upstream unknown") << QByteArray("nameserver 127.0.0.53\n") << QByteArray() << QString();
        QTest::newRow("none") << QByteArray("search lan\n") << QByteArray() << QString();
        QTest::newRow("junk ignored") << QByteArray("nameserver ;rm\nnameserver ::1\n") << QByteArray()
                                      << QStringLiteral("::1");
    }

    void dnsServer()
    {
        QFETCH(QByteArray, resolvConf);
        QFETCH(QByteArray, upstream);
        QFETCH(QString, expected);
        QString note;
        const QString picked = TLinkQuality::PickDnsServer(TLinkQuality::NameServers(resolvConf),
                                                           TLinkQuality::NameServers(upstream), &note);
        QCOMPARE(picked, expected);
        QCOMPARE(note.isEmpty(), !expected.isEmpty());
    }

    // QUILLMAR_GATEWAY / QUILLMAR_DNS_SERVER: only a numeric address takes
    // the place of what the system reports; an IPv6 zone only when it names
    // an interface of this machine.
    void addressSettings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("taken"); // empty: the system's address stays
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        QVERIFY(!interfaces.isEmpty());
        const QNetworkInterface some = interfaces.first();
        QTest::newRow("IPv4") << " 127.0.0.2 " << "127.0.0.2";
        QTest::newRow("IPv6") << "::1" << "::1";
        QTest::newRow("zone by name") << "fe80::1%" + some.name() << "fe80::1%" + some.name();
        QTest::newRow("zone by index") << QStringLiteral("fe80::1%%1").arg(some.index())
                                       << QStringLiteral("fe80::1%%1").arg(some.index());
        QTest::newRow("command in the zone") << "::1%$(touch x)" << QString();
        QTest::newRow("unknown interface") << "fe80::1%quillmar-none0" << QString();
        QTest::newRow("zone on IPv4") << "127.0.0.2%" + some.name() << QString();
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
        const TLinkDiscovery found = TLinkQuality::Discover(setting, setting);
        QCOMPARE(found.Gateway, taken.isEmpty() ? QStringLiteral("10.9.9.1") : taken);
        QCOMPARE(found.DnsServer, taken.isEmpty() ? QStringLiteral("10.9.9.53") : taken);
    }

    void connectivity_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<TConnectivityKind>("expected");
        QTest::addColumn<long>("status");
        QTest::newRow("204") << QByteArray("/generate_204") << TConnectivityKind::Online << 204L;
        QTest::newRow("login page") << QByteArray("/login") << TConnectivityKind::CaptivePortal << 200L;
        QTest::newRow("redirect to login") << QByteArray("/portal") << TConnectivityKind::CaptivePortal << 200L;
        QTest::newRow("511") << QByteArray("/auth") << TConnectivityKind::CaptivePortal << 511L;
        QTest::newRow("server error") << QByteArray("/broken") << TConnectivityKind::Limited << 503L;
        QTest::newRow("silent peer") << QByteArray("/silent") << TConnectivityKind::Limited << 0L;
    }

    void connectivity()
    {
        QFETCH(QByteArray, path);
        QFETCH(TConnectivityKind, expected);
        QFETCH(long, status);
        TLoopbackHttpServer server(&Route);
        QElapsedTimer clock;
        clock.start();
        const TConnectivityResult result = TConnectivityVerdict::Check(QString::fromLatin1(server.Url(path)), true);
        QCOMPARE(result.Kind, expected);
        QCOMPARE(result.HttpStatus, status);
        // A silent peer is cut off by the budget, not waited for.
        QVERIFY2(clock.elapsed() < 3 * TConnectivityVerdict::ProbeTimeoutMs,
                 qPrintable(QString::number(clock.elapsed())));
    }

    void connectivityWithoutNetwork()
    {
        QCOMPARE(TConnectivityVerdict::Check(QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort()), false).Kind,
                 TConnectivityKind::NoNetwork);
        QCOMPARE(TConnectivityVerdict::Check(QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort()), true).Kind,
                 TConnectivityKind::Limited);
    }

    // The whole test on loopback: real echoes (ICMP socket or the system's
    // ping), stand-ins for the gateway and DNS lookups.
    void runOnLoopback()
    {
        TLoopbackHttpServer server(&Route);
        TLinkQuality::SetDiscovery([] {
            return TLinkDiscovery{true, QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), {}};
        });
        QStringList streamed;
        TLinkQuality::TOptions options;
        options.TargetHost = QStringLiteral("127.0.0.1");
        options.ConnectivityUrl = QString::fromLatin1(server.Url("/generate_204"));
        const TLinkQuality::TResult result =
            TLinkQuality::Run(options, [&streamed](const QString &line) { streamed.append(line); });
        QCOMPARE(streamed, result.Lines);
        QCOMPARE(result.Verdict, TLinkVerdict::Healthy);
        for (const auto *stats : {&result.Inputs.Gateway, &result.Inputs.Dns, &result.Inputs.Target}) {
            QVERIFY(stats->has_value());
            QCOMPARE((*stats)->Sent, TLinkQuality::EchoCount);
            QCOMPARE((*stats)->Received, TLinkQuality::EchoCount);
        }
        QCOMPARE(streamed.filter(QStringLiteral("  resposta de ")).size(), 3 * TLinkQuality::EchoCount);
        QVERIFY(streamed.contains(QStringLiteral("Conectividade: online")));
        QCOMPARE(streamed.last(), TLinkQuality::VerdictText(TLinkVerdict::Healthy));
    }

    // Replies and losses stream as they happen, then the verdict says where.
    void lossStreamsAndLocatesTheProblem()
    {
        TLoopbackHttpServer server(&Route);
        TLinkQuality::SetDiscovery([] {
            return TLinkDiscovery{true, QStringLiteral("10.9.9.1"), QString(),
                                  QStringLiteral("nenhum servidor DNS configurado")};
        });
        TLinkQuality::SetEchoRunner(
            [](const QString &address, int count, int, int, const TLinkQuality::TLineSink &out) {
                TRtts rtts;
                for (int i = 0; i < count; ++i) {
                    const bool lost = address == QLatin1String("10.9.9.1") && i % 2 == 1;
                    rtts.push_back(lost ? std::nullopt : std::optional<double>(1.5));
                    out(TLinkQuality::ReplyLine(address, i + 1, rtts.back()));
                }
                return rtts;
            });
        TLinkQuality::TOptions options;
        options.TargetHost = QStringLiteral("127.0.0.1");
        options.ConnectivityUrl = QString::fromLatin1(server.Url("/generate_204"));
        const TLinkQuality::TResult result = TLinkQuality::Run(options, {});
        QCOMPARE(result.Verdict, TLinkVerdict::LocalNetwork);
        QVERIFY(result.Lines.contains(QStringLiteral("  sem resposta de 10.9.9.1: seq=2 (tempo esgotado)")));
        QVERIFY(result.Lines.contains(QStringLiteral("Servidor DNS: nenhum servidor DNS configurado")));
        QVERIFY(result.Lines.filter(QStringLiteral("Gateway 10.9.9.1: enviados 10, recebidos 5, perda 50 %")).size() ==
                1);
    }

#ifndef Q_OS_WIN
    // Without ICMP sockets the system's ping runs through the process tree:
    // its replies and losses are read as ping prints them, every request is
    // settled once, and a ping that does not end is ended.
    void pingFallback_data()
    {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QList<double>>("rtts"); // -1: lost
        QTest::addColumn<QString>("firstLine");
        const QString stand = EmitPath();
        const QString reply1 = QStringLiteral("64 bytes from 127.0.0.9: icmp_seq=1 ttl=64 time=0.045 ms");
        const QString reply3 = QStringLiteral("64 bytes from 127.0.0.9: icmp_seq=3 ttl=64 time=12.5 ms");
        QTest::newRow("replies and a loss")
            << QStringList{stand, "--line", "PING 127.0.0.9 (127.0.0.9) 56(84) bytes of data.", "--line", reply1,
                           "--line", "no answer yet for icmp_seq=2", "--line", reply3}
            << QList<double>{0.045, -1, 12.5} << TLinkQuality::ReplyLine(QStringLiteral("127.0.0.9"), 1, 0.045);
        QTest::newRow("duplicate and late lines count once")
            << QStringList{stand, "--line", reply3, "--line", reply3 + " (DUP!)", "--line",
                           "no answer yet for icmp_seq=3", "--line", reply1}
            << QList<double>{0.045, -1, 12.5} << TLinkQuality::ReplyLine(QStringLiteral("127.0.0.9"), 3, 12.5);
        QTest::newRow("never ends, ignores SIGTERM")
            << QStringList{stand, "--ignore-term", "", "--line", reply1, "--sleep-ms", "600000"}
            << QList<double>{0.045, -1, -1} << TLinkQuality::ReplyLine(QStringLiteral("127.0.0.9"), 1, 0.045);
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
        const TRtts got = TLinkQuality::CommandEchoes(program, QStringLiteral("127.0.0.9"), 3, 200, 1000,
                                                      [&](const QString &line) { lines << line; });
        QCOMPARE(int(got.size()), rtts.size());
        for (int i = 0; i < rtts.size(); ++i)
            QCOMPARE(got[size_t(i)].value_or(-1), rtts[i]);
        QVERIFY2(lines.value(0).startsWith(firstLine), qPrintable(lines.join(QLatin1Char('\n'))));
        // One line per request, each request once.
        QCOMPARE(lines.filter(QStringLiteral("127.0.0.9")).size(), 3);
    }

    void pingCommandIsFixed()
    {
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"), QString::fromLatin1(server.Url(path)));
        env.insert(QStringLiteral("QUILLMAR_TARGET_HOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("QUILLMAR_GATEWAY"), QStringLiteral("127.0.0.2"));
        env.insert(QStringLiteral("QUILLMAR_DNS_SERVER"), QStringLiteral("127.0.0.3"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUILLMAR_APP_PATH), {QStringLiteral("--report")});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QByteArray out = program.readAllStandardOutput();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(out);
        QVERIFY(!utf8.hasError());
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Relatório do atendimento"));
        QVERIFY2(lines.contains(connectivity), qPrintable(text));
        QVERIFY2(lines.contains(verdict), qPrintable(text));
        QVERIFY2(lines.filter(QStringLiteral("Destino 127.0.0.1: enviados 10, recebidos 10, perda 0 %")).size() == 1,
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Teste de velocidade")));
    }

    void helpListsTheReport()
    {
        QProcess program;
        program.start(QStringLiteral(QUILLMAR_APP_PATH), {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardOutput().contains("--report"));
    }
};

QTEST_GUILESS_MAIN(TestLinkQuality)
#include "tst_linkquality.moc"
