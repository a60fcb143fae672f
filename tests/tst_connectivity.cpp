#include "helpers/Connectivity.Verdict.h"
#include "helpers/Helpers.HelpsAll.h"
#include "helpers/Connectivity.ResultLine.h"
#include "platform/BackgroundJobs.h"

#include "tools/LoopbackHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <memory>
#include <thread>

#ifndef _WIN32
#include <dlfcn.h>
#include <netdb.h>

// A name server that never answers, for one host name only: the verdict's own
// lookup calls the system's getaddrinfo, and this definition in the test
// executable comes first. Every other name goes to the real one. A slow one
// answers 127.0.0.1 after 1.5 s. The check's exchange runs in the probe
// process, which the tests start with the same names of its own
// (tools/probe-fakedns).
namespace {
const char StalledHost[] = "stalled-resolver.quillmar.test";
const char StalledVerdictHost[] = "stalled-verdict.quillmar.test";
const char SlowHost[] = "slow-resolver.quillmar.test";
constexpr int SlowLookupMs = 1500;
} // namespace

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    using TGetAddrInfo = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    static const auto real = reinterpret_cast<TGetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && (qstrcmp(node, StalledHost) == 0 || qstrcmp(node, StalledVerdictHost) == 0)) {
        std::this_thread::sleep_for(std::chrono::seconds(12));
        return EAI_AGAIN;
    }
    if (node && qstrcmp(node, SlowHost) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(SlowLookupMs));
        return real("127.0.0.1", service, hints, res);
    }
    return real(node, service, hints, res);
}
#endif

namespace {

const QByteArray NoContent = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";

// Writes the pieces one after another, each after its own delay.
void WriteInPieces(QTcpSocket *socket, QList<QByteArray> pieces, int delayMs)
{
    auto *timer = new QTimer(socket);
    timer->setInterval(delayMs);
    auto queue = std::make_shared<QList<QByteArray>>(std::move(pieces));
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, queue] {
        socket->write(queue->takeFirst());
        socket->flush();
        if (queue->isEmpty()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start();
}

// The behaviours a test can ask for, chosen by the request path.
void Route(const TLoopbackRequest &request, QTcpSocket *socket)
{
    const QByteArray path = request.path;
    if (path == "/generate_204") {
        TLoopbackHttpServer::Answer(socket, NoContent);
    } else if (path.startsWith("/status/")) {
        const int code = path.mid(8).toInt();
        TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(code, "Status", {}, "body"));
    } else if (path.startsWith("/hop/")) {
        // /hop/N redirects N more times, then answers 204.
        const int left = path.mid(5).toInt();
        if (left == 0)
            TLoopbackHttpServer::Answer(socket, NoContent);
        else
            TLoopbackHttpServer::Answer(
                socket, TLoopbackHttpServer::Status(301, "Moved Permanently",
                                                    "Location: /hop/" + QByteArray::number(left - 1) + "\r\n"));
    } else if (path.startsWith("/slowhop/")) {
        // /slowhop/N/MS: like /hop/N, each answer MS milliseconds late.
        const QList<QByteArray> parts = path.mid(9).split('/');
        const int left = parts.value(0).toInt();
        const int delay = parts.value(1).toInt();
        const QByteArray answer =
            left == 0 ? NoContent
                      : TLoopbackHttpServer::Status(301, "Moved Permanently",
                                                    "Location: /slowhop/" + QByteArray::number(left - 1) + '/' +
                                                        QByteArray::number(delay) + "\r\n");
        QTimer::singleShot(delay, socket, [socket, answer] { TLoopbackHttpServer::Answer(socket, answer); });
    } else if (path == "/portal") {
        TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(302, "Found", "Location: /status/200\r\n"));
    } else if (path == "/silent") {
        // Accepts, reads the request and never says a word.
    } else if (path == "/trickle") {
        // A valid status line, then header bytes one at a time, forever.
        socket->write("HTTP/1.1 204 No Content\r\n");
        auto *timer = new QTimer(socket);
        auto position = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, position] {
            static const QByteArray line = "X-Wait: 1\r\n";
            socket->write(line.mid(*position % line.size(), 1));
            socket->flush();
            ++*position;
        });
        timer->start(50);
    } else if (path == "/pieces") {
        WriteInPieces(socket, {"HTTP/1.1 2", "04 No Con", "tent\r\nConnection: cl", "ose\r\n\r\n"}, 250);
    } else if (path == "/late") {
        QTimer::singleShot(1500, socket, [socket] { TLoopbackHttpServer::Answer(socket, NoContent); });
    } else if (path == "/garbage") {
        TLoopbackHttpServer::Answer(socket, QByteArray("\x16\x03\x01\x00\xff nonsense\r\n\r\n", 19));
    } else if (path == "/hangup") {
        socket->disconnectFromHost();
    } else {
        TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(404, "Not Found"));
    }
}

#ifndef _WIN32
// This process's children that are still there, ended or not.
QStringList Children()
{
    QStringList children;
    const QByteArray own = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest.at(1) == own)
            children << QString::fromLatin1(line.left(line.lastIndexOf(')') + 1));
    }
    return children;
}

bool Mapped(const QByteArray &library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}
#endif

qint64 TimedCheck(bool *result)
{
    QElapsedTimer clock;
    clock.start();
    *result = THelpsAll::CheckInternet();
    return clock.elapsed();
}

} // namespace

class TestConnectivity : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TLoopbackHttpServer> FServer;
    QTemporaryDir FFolder;
    QString FLookupLog;

    void PointAt(const QByteArray &url) { qputenv("QUILLMAR_CONNECTIVITY_URL", url); }

private slots:
    void initTestCase()
    {
        // A proxy from the environment would take loopback requests elsewhere.
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY", "HTTPS_PROXY"})
            qunsetenv(name);
#ifndef _WIN32
        // The probe with the tests' own names in front of the system's.
        qputenv("QUILLMAR_PROBE_PATH", QUILLMAR_TEST_TOOLS_DIR "/probe-fakedns");
        FLookupLog = FFolder.filePath(QStringLiteral("lookups"));
        qputenv("QUILLMAR_TEST_LOOKUP_LOG", QFile::encodeName(FLookupLog));
#endif
    }

    void init() { FServer = std::make_unique<TLoopbackHttpServer>(&Route); }
    void cleanup() { FServer.reset(); }

    void finalStatusDecides_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("online");
        QTest::newRow("204") << QByteArray("/generate_204") << true;
        QTest::newRow("200 (captive portal page)") << QByteArray("/status/200") << false;
        QTest::newRow("404") << QByteArray("/status/404") << false;
        QTest::newRow("500") << QByteArray("/status/500") << false;
        QTest::newRow("one redirect to 204") << QByteArray("/hop/1") << true;
        QTest::newRow("five redirects to 204") << QByteArray("/hop/5") << true;
        QTest::newRow("six redirects") << QByteArray("/hop/6") << false;
        QTest::newRow("redirect to a 200 page") << QByteArray("/portal") << false;
        QTest::newRow("204 sent in slow pieces") << QByteArray("/pieces") << true;
        QTest::newRow("garbage instead of HTTP") << QByteArray("/garbage") << false;
        QTest::newRow("hang-up without answer") << QByteArray("/hangup") << false;
    }

    void finalStatusDecides()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, online);
        PointAt(FServer->Url(path));
        QCOMPARE(THelpsAll::CheckInternet(), online);
    }

    void everyHopIsOneHead()
    {
        PointAt(FServer->Url("/hop/3"));
        QVERIFY(THelpsAll::CheckInternet());
        const QList<TLoopbackRequest> requests = FServer->Requests();
        QCOMPARE(requests.size(), 4);
        for (int i = 0; i < requests.size(); ++i) {
            QCOMPARE(requests[i].method, QByteArray("HEAD"));
            QCOMPARE(requests[i].path, "/hop/" + QByteArray::number(3 - i));
            QVERIFY(!requests[i].head.toLower().contains("content-length"));
        }
    }

    void twoCallsMakeTwoRequests()
    {
        PointAt(FServer->Url("/generate_204"));
        QVERIFY(THelpsAll::CheckInternet());
        QVERIFY(THelpsAll::CheckInternet());
        QCOMPARE(FServer->Requests().size(), 2);
        QCOMPARE(FServer->Connections(), 2);
    }

    // The exchange runs in a probe process of its own: the program never
    // maps libcurl or the TLS libraries it brings, and no probe outlives its
    // check.
    void checksLeaveNoLibraryAndNoProcess()
    {
#ifdef _WIN32
        QSKIP("the check runs in the program on Windows");
#else
        PointAt(FServer->Url("/generate_204"));
        QVERIFY(THelpsAll::CheckInternet());
        PointAt(FServer->Url("/status/500"));
        QVERIFY(!THelpsAll::CheckInternet());
        QCOMPARE(FServer->Requests().size(), 2);
        for (const QByteArray library : {"libcurl", "libssl", "libcrypto"})
            QVERIFY2(!Mapped(library), library.constData());
        QCOMPARE(Children(), QStringList());
#endif
    }

    // A probe that is missing, or that answers something else than a result,
    // makes the check offline at once.
    void brokenProbeIsOffline_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/quillmar-probe");
        QTest::newRow("answers its arguments") << QStringLiteral("/bin/echo");
        QTest::newRow("ends without a word") << QStringLiteral("/bin/true");
    }

    void brokenProbeIsOffline()
    {
#ifdef _WIN32
        QSKIP("the check runs in the program on Windows");
#else
        QFETCH(QString, probe);
        const QByteArray real = qgetenv("QUILLMAR_PROBE_PATH");
        const auto restore = qScopeGuard([&] { qputenv("QUILLMAR_PROBE_PATH", real); });
        qputenv("QUILLMAR_PROBE_PATH", QFile::encodeName(probe));
        PointAt(FServer->Url("/generate_204"));
        bool online = true;
        const qint64 elapsed = TimedCheck(&online);
        QVERIFY(!online);
        QVERIFY2(elapsed < 1500, QByteArray::number(elapsed));
        QCOMPARE(FServer->Requests().size(), 0);
        QCOMPARE(Children(), QStringList());
#endif
    }

    // What the probe hands back: read back as written, anything else refused.
    void resultLineIsReadBackOrRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        using namespace ConnectivityExchange;
        TResult answered;
        answered.Performed = true;
        answered.Code = CURLE_OK;
        answered.Status = 204;
        TResult expired;
        expired.Performed = true;
        expired.Code = CURLE_OPERATION_TIMEDOUT;
        expired.Expired = TLimit::Response;
        QTest::newRow("answered") << QByteArray::fromStdString(Encode(answered)) << true;
        QTest::newRow("limit ran out") << QByteArray::fromStdString(Encode(expired)) << true;
        QTest::newRow("not tried") << QByteArray::fromStdString(Encode(TResult{})) << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("no line end") << QByteArray("1 0 204 0") << false;
        QTest::newRow("two lines") << QByteArray("1 0 204 0\n1 0 204 0\n") << false;
        QTest::newRow("field missing") << QByteArray("1 0 204\n") << false;
        QTest::newRow("unknown limit") << QByteArray("1 28 0 9\n") << false;
        QTest::newRow("unknown code") << QByteArray("1 99999 0 0\n") << false;
        QTest::newRow("negative status") << QByteArray("1 0 -204 0\n") << false;
        QTest::newRow("words") << QByteArray("curl: (6) Could not resolve host\n") << false;
    }

    void resultLineIsReadBackOrRefused()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        ConnectivityExchange::TResult result;
        QCOMPARE(ConnectivityExchange::Decode(line.toStdString(), &result), valid);
        if (valid)
            QCOMPARE(QByteArray::fromStdString(ConnectivityExchange::Encode(result)), line);
    }

    void refusedConnectionIsOfflineAtOnce()
    {
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        PointAt("http://127.0.0.1:" + QByteArray::number(port) + "/generate_204");
        bool online = true;
        const qint64 elapsed = TimedCheck(&online);
        QVERIFY(!online);
        QVERIFY2(elapsed < 1500, QByteArray::number(elapsed));
    }

    void malformedAddressIsOffline()
    {
        PointAt("http://[::1/generate_204");
        QVERIFY(!THelpsAll::CheckInternet());
        PointAt("file:///etc/hostname");
        QVERIFY(!THelpsAll::CheckInternet());
    }

    // Peers that never complete an answer: the response limit ends the wait.
    // The window is the response limit with room either side for a busy
    // machine, not a speed target.
    void stalledPeerIsOfflineWithinLimits_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("accepts and never answers") << QByteArray("/silent");
        QTest::newRow("headers byte by byte forever") << QByteArray("/trickle");
    }

    void stalledPeerIsOfflineWithinLimits()
    {
        QFETCH(QByteArray, path);
        PointAt(FServer->Url(path));
        bool online = true;
        const qint64 elapsed = TimedCheck(&online);
        QVERIFY(!online);
        QVERIFY2(elapsed >= 1500 && elapsed <= 4500, QByteArray::number(elapsed));
        QCOMPARE(FServer->Requests().size(), 1);
    }

    // A listener whose queue is full drops new SYNs, so the connection never
    // completes; the connect limit ends the wait.
    void connectionThatNeverCompletesIsOffline()
    {
        TLoopbackHttpServer server(&Route, 0);
        server.PauseAccepting();
        QTcpSocket filler;
        filler.connectToHost(QHostAddress::LocalHost, server.Port());
        QVERIFY(filler.waitForConnected(2000));
        PointAt(server.Url("/generate_204"));
        bool online = true;
        const qint64 elapsed = TimedCheck(&online);
        QVERIFY(!online);
        QVERIFY2(elapsed >= 1500 && elapsed <= 4500, QByteArray::number(elapsed));
        QCOMPARE(server.Requests().size(), 0);
    }

    // A slow connection (about 1 s) followed by a slow answer (1.5 s) stays
    // within both limits: the response limit counts from the connection.
    void responseLimitStartsAtConnection()
    {
        TLoopbackHttpServer server(&Route, 0);
        server.PauseAccepting();
        QTcpSocket filler;
        filler.connectToHost(QHostAddress::LocalHost, server.Port());
        QVERIFY(filler.waitForConnected(2000));
        std::thread opener([&server] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            server.ResumeAccepting();
        });
        PointAt(server.Url("/late"));
        bool online = false;
        const qint64 elapsed = TimedCheck(&online);
        opener.join();
        // Guard on the set-up itself: the whole exchange must outlast one limit.
        QVERIFY2(elapsed > THelpsAll::ResponseTimeoutMs, QByteArray::number(elapsed));
        QVERIFY(online);
    }

    // The verdict comes within the connect limit plus the response limit in
    // all, however long each hop of a redirect chain takes.
    void redirectChainKeepsOneDeadline_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("online");
        QTest::newRow("two redirects, every answer 1.2 s late") << QByteArray("/slowhop/2/1200") << true;
        QTest::newRow("six redirects, every answer 1.9 s late") << QByteArray("/slowhop/6/1900") << false;
        QTest::newRow("five redirects, every answer 1.9 s late") << QByteArray("/slowhop/5/1900") << false;
    }

    void redirectChainKeepsOneDeadline()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, online);
        PointAt(FServer->Url(path));
        bool result = !online;
        const qint64 elapsed = TimedCheck(&result);
        qInfo("verdict after %lld ms", elapsed);
        QCOMPARE(result, online);
        const qint64 limit = TConnectivityProbe::OverallTimeoutMs;
        QVERIFY2(elapsed <= limit + 500, QByteArray::number(elapsed));
        if (!online) // the deadline ended it, not the server
            QVERIFY2(elapsed >= limit - 100, QByteArray::number(elapsed));
    }

    // A name server that never answers: offline once the connect limit has
    // run out, without waiting for the lookup at clean-up; the next check
    // runs at once.
    void stalledResolverIsOfflineWithinTheConnectLimit()
    {
#ifdef _WIN32
        QSKIP("the stalled name server stands in through the dynamic linker, which Windows has not");
#else
        PointAt(QByteArray("http://") + StalledHost + ":" + QByteArray::number(FServer->Port()) + "/generate_204");
        QFile::remove(FLookupLog);
        bool online = true;
        const qint64 elapsed = TimedCheck(&online);
        qInfo("verdict after %lld ms", elapsed);
        QVERIFY(!online);
        QFile lookups(FLookupLog);
        QVERIFY(lookups.open(QIODevice::ReadOnly));
        QCOMPARE(lookups.readAll(), QByteArray(StalledHost) + '\n');
        // The probe ended with its lookup still waiting, and was reaped.
        QCOMPARE(Children(), QStringList());
        QVERIFY2(elapsed >= THelpsAll::ConnectTimeoutMs - 100 && elapsed <= THelpsAll::ConnectTimeoutMs + 1000,
                 QByteArray::number(elapsed));
        PointAt(FServer->Url("/generate_204"));
        QVERIFY(TimedCheck(&online) < 1000);
        QVERIFY(online);
#endif
    }

    // The check as a background job: the call returns at once and the answer
    // comes later, on the caller's thread, once.
    void answerArrivesOnTheCallersThread_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << QByteArray("/generate_204") << true;
        QTest::newRow("offline (500)") << QByteArray("/status/500") << false;
        QTest::newRow("never answers") << QByteArray("/silent") << false;
    }

    void answerArrivesOnTheCallersThread()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, online);
        PointAt(FServer->Url(path));
        QObject context;
        QList<bool> answers;
        QThread *answeredOn = nullptr;
        THelpsAll::CheckInternetAsync(&context, [&](bool answer) {
            answers << answer;
            answeredOn = QThread::currentThread();
        });
        QVERIFY(answers.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1,
                                  int(THelpsAll::ConnectTimeoutMs + THelpsAll::ResponseTimeoutMs) + 2000);
        QCOMPARE(answers.first(), online);
        QCOMPARE(answeredOn, QThread::currentThread());
        QTRY_COMPARE(TBackgroundJobs::Active(), 0);
        QCOMPARE(answers.size(), 1);
    }

    // The object that asked is gone before the answer: nothing reaches it.
    void answerForAnObjectThatIsGoneIsDropped()
    {
        PointAt(FServer->Url("/late"));
        bool called = false;
        {
            QObject context;
            THelpsAll::CheckInternetAsync(&context, [&](bool) { called = true; });
        }
        QTRY_COMPARE_WITH_TIMEOUT(TBackgroundJobs::Active(), 0, 6000);
        QTest::qWait(100);
        QVERIFY(!called);
    }

    // The program ends while checks wait on silent peers and on a name
    // server that never answers: every job gives up at once and none answers.
    void stoppingEndsPendingChecksAtOnce()
    {
#ifdef _WIN32
        QSKIP("the stalled name server stands in through the dynamic linker, which Windows has not");
#else
        QObject context;
        bool called = false;
        PointAt(FServer->Url("/silent"));
        THelpsAll::CheckInternetAsync(&context, [&](bool) { called = true; });
        const QString stalled =
            QStringLiteral("http://%1:%2/generate_204").arg(StalledVerdictHost).arg(FServer->Port());
        TBackgroundJobs::Run<int>(
            &context, [stalled] { return int(TConnectivityVerdict::Check(stalled, true).Kind); },
            [&](int) { called = true; });
        PointAt(QByteArray("http://") + StalledVerdictHost + ":" + QByteArray::number(FServer->Port()) +
                "/generate_204");
        THelpsAll::CheckInternetAsync(&context, [&](bool) { called = true; });
        QTRY_COMPARE(FServer->Requests().size(), 1);
        QTest::qWait(200);
        QCOMPARE(TBackgroundJobs::Active(), 3);
        QElapsedTimer clock;
        clock.start();
        TBackgroundJobs::StopAll();
        const qint64 stopMs = clock.elapsed();
        qInfo("stopped after %lld ms", stopMs);
        QCOMPARE(TBackgroundJobs::Active(), 0);
        QVERIFY2(stopMs < 1000, QByteArray::number(stopMs));
        QTest::qWait(100);
        QVERIFY(!called);
        // The jobs serve again afterwards.
        PointAt(FServer->Url("/generate_204"));
        bool online = false;
        THelpsAll::CheckInternetAsync(&context, [&](bool answer) { online = answer; });
        QTRY_VERIFY(online);
#endif
    }

    // The report's verdict keeps the check's one deadline too, its own name
    // lookup included: a slow chain, a silent peer, a slow name server in
    // front of a slow chain. The bounds are the deadline with room for a
    // busy machine, not a speed target.
    void verdictKeepsTheDeadline_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("endsAtMs"); // the limit that ends it
        const int all = int(TConnectivityProbe::OverallTimeoutMs);
        const int limited = int(TConnectivityKind::Limited);
        QTest::newRow("six redirects, every answer 1.9 s late")
            << "127.0.0.1" << QByteArray("/slowhop/6/1900") << limited << all;
        QTest::newRow("silent peer") << "127.0.0.1" << QByteArray("/silent") << limited
                                     << int(TConnectivityProbe::ResponseTimeoutMs);
#ifndef _WIN32
        QTest::newRow("slow name server, then five redirects 0.9 s late")
            << SlowHost << QByteArray("/slowhop/5/900") << limited << all;
        QTest::newRow("slow name server, then one redirect 0.9 s late")
            << SlowHost << QByteArray("/slowhop/1/900") << int(TConnectivityKind::Online) << 0;
        QTest::newRow("name server that never answers")
            << StalledVerdictHost << QByteArray("/generate_204") << int(TConnectivityKind::NoNameResolution)
            << TConnectivityVerdict::ProbeTimeoutMs;
#endif
    }

    void verdictKeepsTheDeadline()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, path);
        QFETCH(int, kind);
        QFETCH(int, endsAtMs);
        const QString url =
            QStringLiteral("http://%1:%2%3").arg(host).arg(FServer->Port()).arg(QString::fromLatin1(path));
        QElapsedTimer clock;
        clock.start();
        const TConnectivityResult result = TConnectivityVerdict::Check(url, true);
        const qint64 elapsed = clock.elapsed();
        qInfo("verdict after %lld ms: %s", elapsed, qPrintable(result.Detail));
        QCOMPARE(int(result.Kind), kind);
        QVERIFY2(elapsed <= TConnectivityProbe::OverallTimeoutMs + 500, QByteArray::number(elapsed));
        if (endsAtMs > 0)
            QVERIFY2(elapsed >= endsAtMs - 100 && elapsed <= endsAtMs + 500, QByteArray::number(elapsed));
    }

    // An address in place of a name, IPv6 with or without its scope: no
    // lookup, the same answer as the yes/no check.
    void addressLiteralsNeedNoLookup_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host"); // as written in the URL
        QTest::newRow("IPv4") << "127.0.0.1"
                              << "127.0.0.1";
        QTest::newRow("IPv6") << "::1"
                              << "[::1]";
        QTest::newRow("IPv6 with a scope") << "::1"
                                           << "[::1%25lo]";
    }

    void addressLiteralsNeedNoLookup()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        TLoopbackHttpServer server(&Route, 50, QHostAddress(address));
        if (!server.Listening())
            QSKIP("no IPv6 loopback on this machine");
        const QString url = QStringLiteral("http://%1:%2/generate_204").arg(host).arg(server.Port());
        const TConnectivityResult result = TConnectivityVerdict::Check(url, true);
        QCOMPARE(TConnectivityVerdict::Text(result.Kind), TConnectivityVerdict::Text(TConnectivityKind::Online));
        PointAt(url.toLatin1());
        QVERIFY(THelpsAll::CheckInternet());
        QCOMPARE(server.Requests().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestConnectivity)
#include "tst_connectivity.moc"
