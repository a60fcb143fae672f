// The measurement browser with real Chromium against loopback pages: the
// read-out, the hand-over in every case, the close protocol, and what the
// page may and may not do.
#include "app/Forms.h"
#include "config/Main.Settings.h"
#include "platform/Application.h"
#include "speedtest/Replay.h"
#include "speedtest/SpeedTest.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Report.View.h"
#include "views/Splash.view.h"
#include "views/Widgets.View.h"

#include "tools/LoopbackHttpServer.h"

#include "tools/WindowTest.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

namespace {

// Read once on the test's thread, before any server answers with them.
QByteArray CountingPage;
QByteArray HostilePage;
QByteArray LivePage;
QByteArray MeasuredPage;

QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/speedtest/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ServeHtml(QTcpSocket *socket, const QByteArray &html)
{
    TLoopbackHttpServer::Answer(
        socket, TLoopbackHttpServer::Status(
                    200, "OK", "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n", html));
}

// The live page's markup, and then more of it, a little at a time for 15 s:
// a document that is still arriving at the read-out.
void StreamLivePage(QTcpSocket *socket)
{
    const qsizetype end = LivePage.indexOf("</body>");
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                  "Connection: close\r\n\r\n");
    socket->write(LivePage.left(end));
    socket->flush();
    auto *timer = new QTimer(socket);
    auto pieces = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, pieces] {
        if (++*pieces < 60) {
            socket->write("<p class=\"sample\">.</p>\n");
            socket->flush();
            return;
        }
        timer->stop();
        TLoopbackHttpServer::Answer(socket, "</body></html>\n");
    });
    timer->start(250);
}

// The speed-test site: /pt/ serves the counting page, /silent/pt/ never
// answers, /hostile/pt/ probes what the page is allowed to do; /live/pt/
// shows fixed figures and uses every storage API, /pending/pt/ is the same
// with an image that never comes, /stream/pt/ the same still arriving;
// /measured/pt/ is a page that has finished measuring; /tick/N and
// /report/... are the pages talking back.
void SpeedSite(const TLoopbackRequest &request, QTcpSocket *socket)
{
    const QByteArray &path = request.path;
    if (path == "/pt/")
        ServeHtml(socket, CountingPage);
    else if (path == "/hostile/pt/")
        ServeHtml(socket, HostilePage);
    else if (path == "/live/pt/")
        ServeHtml(socket, LivePage);
    else if (path == "/measured/pt/")
        ServeHtml(socket, MeasuredPage);
    else if (path == "/pending/pt/")
        ServeHtml(socket, QByteArray(LivePage).replace("</body>", "<img src=\"/silent/late.png\">\n</body>"));
    else if (path == "/stream/pt/")
        StreamLivePage(socket);
    else if (path == "/sw.js")
        TLoopbackHttpServer::Answer(socket,
                                    TLoopbackHttpServer::Status(200, "OK", "Content-Type: text/javascript\r\n",
                                                                "self.addEventListener('fetch', function () {});"));
    else if (path.startsWith("/silent/"))
        return;
    else if (path == "/download.bin")
        TLoopbackHttpServer::Answer(
            socket,
            TLoopbackHttpServer::Status(200, "OK",
                                        "Content-Type: application/octet-stream\r\n"
                                        "Content-Disposition: attachment; filename=\"quillmar-download.bin\"\r\n",
                                        QByteArray(4096, 'x')));
    else if (path == "/broken/pt/")
        TLoopbackHttpServer::Answer(
            socket, TLoopbackHttpServer::Status(500, "Internal Server Error", "", "<html><body>erro</body></html>"));
    else if (path.startsWith("/units/")) {
        // /units/<download>/<unit>/<upload>/<unit>/: a finished page that
        // prints its figures with unit elements.
        const QList<QByteArray> parts = path.split('/');
        ServeHtml(socket, QByteArray("<html><body><div class=\"speed-results-container succeeded\">"
                                     "<div id=\"speed-value\">" + parts.value(2) + "</div>"
                                     "<div id=\"speed-units\"> " + parts.value(3) + " </div>"
                                     "<span id=\"latency-value\">9</span><span id=\"bufferbloat-value\">31</span>"
                                     "<span id=\"upload-value\">" + parts.value(4) + "</span>"
                                     "<span id=\"upload-units\">" + parts.value(5) + "</span></div>"
                                     "<span id=\"user-ip\">198.51.100.9</span></body></html>"));
    } else if (path.startsWith("/tick/") || path.startsWith("/report/"))
        TLoopbackHttpServer::Answer(socket, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    else
        TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(404, "Not Found"));
}

void Online(const TLoopbackRequest &, QTcpSocket *socket)
{
    TLoopbackHttpServer::Answer(socket, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
}

QList<int> Ticks(const QList<TLoopbackRequest> &requests, QList<TClock::time_point> *times = nullptr)
{
    QList<int> ticks;
    for (const TLoopbackRequest &request : requests) {
        if (request.path.startsWith("/tick/")) {
            ticks << request.path.mid(6).toInt();
            if (times)
                times->append(request.at);
        }
    }
    return ticks;
}

// What the live page shows, as the measurement holds it.
TSpeedTestData LiveRecord()
{
    // The upload is the estimate from the download: the page still shows 0.
    return TSpeedTestData{"2",    "91",   "14",      "Claro & Cia Telecom", "10.8.8.8", QStringLiteral("S\u00e3o Paulo, BR"),
                          "Loopback, BR", "Mbps", "Mbps", "Unknown", true};
}

QStringList Reports(const QList<TLoopbackRequest> &requests, const QByteArray &prefix)
{
    QStringList reports;
    for (const TLoopbackRequest &request : requests)
        if (request.path.startsWith("/report/" + prefix))
            reports << QString::fromUtf8(request.path.mid(8));
    reports.sort();
    return reports;
}

int PathCount(const QList<TLoopbackRequest> &requests, const QByteArray &path)
{
    int count = 0;
    for (const TLoopbackRequest &request : requests)
        count += request.path == path ? 1 : 0;
    return count;
}

QByteArray ProcFile(qint64 pid, const char *what)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every live process below `root`.
QList<qint64> ProcessesUnder(qint64 root)
{
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QByteArray stat = ProcFile(pid, "stat");
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] != "Z")
            children.insert(fields[1].toLongLong(), pid);
    }
    QList<qint64> found;
    QList<qint64> queue{root};
    while (!queue.isEmpty()) {
        const QList<qint64> kids = children.values(queue.takeFirst());
        found += kids;
        queue += kids;
    }
    return found;
}

// Live Chromium renderer processes below `root`. Renderers are forked by the
// engine's zygote and keep the zygote's command line; unlike a zygote, which
// must stay single-threaded to fork safely, a renderer runs many threads.
QList<qint64> RenderersUnder(qint64 root)
{
    QList<qint64> renderers;
    for (const qint64 pid : ProcessesUnder(root)) {
        const QByteArray status = ProcFile(pid, "status");
        const qsizetype threadsAt = status.indexOf("Threads:");
        const int threads = threadsAt < 0 ? 0 : status.mid(threadsAt + 8, 12).trimmed().split('\n').first().toInt();
        const QByteArray cmdline = ProcFile(pid, "cmdline");
        if (cmdline.contains("--type=renderer") || (cmdline.contains("--type=zygote") && threads > 1))
            renderers << pid;
    }
    return renderers;
}

// Every renderer this test started, through the program's measuring process;
// the test is their subreaper, so one orphaned by its engine still counts.
QList<qint64> OurRenderers()
{
    return RenderersUnder(QCoreApplication::applicationPid());
}

bool ProcessAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) && !stat.readAll().split(')').last().trimmed().startsWith('Z');
}

QStringList FilesUnder(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

class TEventCounter : public QObject
{
public:
    TEventCounter(QEvent::Type type, int *count) : FType(type), FCount(count) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == FType)
            ++*FCount;
        return false;
    }

private:
    QEvent::Type FType;
    int *FCount;
};

int RoundHalfEven(int numerator, int denominator)
{
    const int q = numerator / denominator;
    const int twice = 2 * (numerator % denominator);
    if (twice > denominator || (twice == denominator && q % 2 != 0))
        return q + 1;
    return q;
}

} // namespace

class TestBrowser : public QObject
{
    Q_OBJECT

    std::unique_ptr<TApplication> FApp;
    std::unique_ptr<TLoopbackHttpServer> FConnectivity;
    std::unique_ptr<TLoopbackHttpServer> FSite;
    QElapsedTimer FSinceStart;

    void GoOnline(const QByteArray &pagePath = "/pt/")
    {
        FConnectivity = std::make_unique<TLoopbackHttpServer>(&Online);
        FSite = std::make_unique<TLoopbackHttpServer>(&SpeedSite);
        qputenv("QUILLMAR_CONNECTIVITY_URL", FConnectivity->Url("/generate_204"));
        qputenv("QUILLMAR_SPEEDTEST_URL", FSite->Url(pagePath));
    }

    void GoOffline()
    {
        FSite = std::make_unique<TLoopbackHttpServer>(&SpeedSite);
        qputenv("QUILLMAR_SPEEDTEST_URL", FSite->Url("/pt/"));
        PointConnectivityOffline();
    }

    // What the program's entry does, in the test's own process.
    void StartProgram()
    {
        FApp = std::make_unique<TApplication>();
        FApp->SetErrorBoxHandler([](const QString &text) { qWarning("error box: %s", qPrintable(text)); });
        FApp->SetMessageBoxHandler([](const QString &) {});
        RegisterForms(*FApp);
        FSinceStart.start();
        FApp->CreateForms();
        FApp->MainForm()->Show();
    }

    // The report's text once its connectivity verdict is in.
    QString ReportText()
    {
        TReportView *view = TReportView::Instance();
        view->BtnRelatorioClick();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!view->Preparing(), 15000); }();
        view->SkSvgCloseClick();
        return view->Text();
    }

    // Keeps the window from reading out by itself.
    void HoldReadOut() { FormBrowser->TimerGetHtml.stop(); }

    bool WaitForTicks(int count, int timeoutMs = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (Ticks(FSite->Requests()).size() >= count)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        CountingPage = Fixture("counting.html");
        HostilePage = Fixture("hostile.html");
        LivePage = Fixture("live.html");
        MeasuredPage = Fixture("measured.html");
        QVERIFY(!CountingPage.isEmpty() && !HostilePage.isEmpty() && !LivePage.isEmpty() && !MeasuredPage.isEmpty());
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY", "HTTPS_PROXY", "no_proxy"})
            qunsetenv(name);
    }

    void init()
    {
        TSpeedTest::FSpeedTestData = TSpeedTestData{};
        TBrowserComponent::SetEngineReadyCheck({});
    }

    void cleanup()
    {
        FApp.reset();
        FSite.reset();
        FConnectivity.reset();
        TBrowserComponent::SetEngineReadyCheck({});
    }

    void offlineStartHandsOverAtOnceWithoutAPage()
    {
        GoOffline();
        StartProgram();
        // Creation is over; the check runs while the splash shows.
        QVERIFY(FormBrowser);
        QVERIFY(FormBrowser->CheckPending());
        QVERIFY(!FormBrowser->HandOverRequested());
        QVERIFY(!FormMain->Visible());
        // The failed check asks for the hand-over, which follows at once.
        QTRY_VERIFY_WITH_TIMEOUT(FormMain->Visible(), 5000);
        qInfo("offline hand-over after %lld ms", FSinceStart.elapsed());
        QVERIFY(!FormBrowser);
        QCOMPARE(FApp->MainForm(), FormMain);
        TSpeedTestData notOpened;
        notOpened.PageNotOpened = true;
        QCOMPARE(TSpeedTest::FSpeedTestData, notOpened);
        QVERIFY(FSite->Requests().isEmpty());
        QVERIFY(OurRenderers().isEmpty());
    }

    // A check address that accepts and never answers: the splash is on
    // screen while the check waits; the check gives up at its limit and the
    // offline hand-over follows.
    void silentCheckWaitsBehindTheSplash()
    {
        FConnectivity = std::make_unique<TLoopbackHttpServer>([](const TLoopbackRequest &, QTcpSocket *) {});
        FSite = std::make_unique<TLoopbackHttpServer>(&SpeedSite);
        qputenv("QUILLMAR_CONNECTIVITY_URL", FConnectivity->Url("/generate_204"));
        qputenv("QUILLMAR_SPEEDTEST_URL", FSite->Url("/pt/"));
        StartProgram();
        QVERIFY(FormBrowser->CheckPending());
        QTRY_VERIFY_WITH_TIMEOUT(FormSplash->FrameShown(), 5000);
        QVERIFY(FormBrowser->CheckPending());
        QTRY_VERIFY_WITH_TIMEOUT(FormMain->Visible(), 10000);
        QCOMPARE(FConnectivity->Requests().size(), 2); // start-up and first show
        QVERIFY(FSite->Requests().isEmpty());
        TSpeedTestData notOpened;
        notOpened.PageNotOpened = true;
        QCOMPARE(TSpeedTest::FSpeedTestData, notOpened);
    }

    void onlineStartReadsThePageOnceAndHandsOver()
    {
        GoOnline();
        StartProgram();
        // Accepted at creation, built at the next turn of the loop.
        QTRY_VERIFY(FormBrowser->FMXChromium1->Initialized());
        const qint64 created = FSinceStart.elapsed();
        int lastTickAtReadOut = -1;
        qint64 readOutAt = -1;
        connect(&FormBrowser->TimerGetHtml, &QTimer::timeout, this, [&] {
            readOutAt = FSinceStart.elapsed();
            const QList<int> ticks = Ticks(FSite->Requests());
            lastTickAtReadOut = ticks.isEmpty() ? 0 : ticks.last();
        });
        // A renderer just forked by the zygote starts its threads a moment
        // later; on a busy machine that moment can be long.
        QTRY_VERIFY_WITH_TIMEOUT(!OurRenderers().isEmpty(), 10000);
        const qint64 renderer = OurRenderers().first();
        const qint64 engine = FormBrowser->FMXChromium1->EngineProcessId();
        QVERIFY(engine > 0);

        QTRY_VERIFY_WITH_TIMEOUT(FormMain && FormMain->Visible(), 20000);
        const qint64 handedOver = FSinceStart.elapsed();
        qInfo("created at %lld ms, read-out at %lld ms, main window at %lld ms", created, readOutAt, handedOver);
        QVERIFY(!FormBrowser);
        QVERIFY2(readOutAt >= 7000, QByteArray::number(readOutAt));

        // The record is the page as it was at the read-out.
        const TSpeedTestData data = TSpeedTest::FSpeedTestData;
        const int latency = data.Latency.toInt();
        QVERIFY2(qAbs(latency - lastTickAtReadOut) <= 1,
                 qPrintable(QStringLiteral("page %1, at read-out %2").arg(latency).arg(lastTickAtReadOut)));
        QCOMPARE(data.DownloadValue, QString::number(latency * 10));
        QCOMPARE(data.UploadValue, QString::number(RoundHalfEven(latency * 10, 40)));
        QCOMPARE(data.Provider, QStringLiteral("Loopback Telecom"));
        QCOMPARE(data.UserIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(data.UserLocation, QStringLiteral("Recife, BR"));
        QCOMPARE(data.ServerLocations, QStringLiteral("Loopback, BR"));
        QCOMPARE(PathCount(FSite->Requests(), "/pt/"), 1);

        // Unthrottled: the 200 ms timer kept its pace, though the page was never shown.
        QList<TClock::time_point> times;
        const QList<int> ticks = Ticks(FSite->Requests(), &times);
        QVERIFY(ticks.size() >= 5);
        const double seconds = std::chrono::duration<double>(times.last() - times.first()).count();
        const double rate = (ticks.last() - ticks.first()) / seconds;
        qInfo("%lld ticks, %.2f per second", qint64(ticks.size()), rate);
        QVERIFY2(rate >= 3.5, QByteArray::number(rate));

        // The renderer and the measuring process are gone, and the record
        // stays as it is.
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessAlive(renderer), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessAlive(engine), 5000);
        QVERIFY(OurRenderers().isEmpty());
        QTest::qWait(1000);
        QCOMPARE(TSpeedTest::FSpeedTestData, data);
    }

    // No page text after the read-out: the hand-over still comes, with no
    // figures and the reason.
    void noPageTextStillHandsOver_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("engineReady");
        // Nothing of the page has arrived: the frame holds the engine's blank
        // start document, which is not the page.
        QTest::newRow("page never answers") << QByteArray("/silent/pt/") << true;
        QTest::newRow("browser never created") << QByteArray("/pt/") << false;
    }

    void noPageTextStillHandsOver()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, engineReady);
        GoOnline(page);
        int readyAsked = 0;
        if (!engineReady)
            TBrowserComponent::SetEngineReadyCheck([&readyAsked] {
                ++readyAsked;
                return false;
            });
        StartProgram();
        QTRY_VERIFY(!FormBrowser->CheckPending());
        QTRY_COMPARE(FormBrowser->FMXChromium1->Initialized(), engineReady);
        QCOMPARE(FormBrowser->Timer1.isActive(), !engineReady);
        QTRY_VERIFY_WITH_TIMEOUT(FormMain && FormMain->Visible(), 25000);
        qInfo("main window at %lld ms", FSinceStart.elapsed());
        // The guard's coarse timer may fire up to 5 % early.
        QVERIFY(FSinceStart.elapsed() >= 7000 + TFormBrowser::ReadOutGuardMs * 9 / 10);
        QVERIFY(!FormBrowser);
        TSpeedTestData late;
        late.PageFailure = QStringLiteral("a página de medição não carregou a tempo");
        QCOMPARE(TSpeedTest::FSpeedTestData, late);
        if (!engineReady) // asked at creation, then once a second until the hand-over
            QVERIFY2(readyAsked >= 8, QByteArray::number(readyAsked));
        QTRY_VERIFY_WITH_TIMEOUT(OurRenderers().isEmpty(), 5000);
    }

    // Whatever the page shows at the read-out is taken though it is still
    // loading, and the speed page shows it.
    void readOutTakesThePageAsItStands_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("a request pending past the read-out") << QByteArray("/pending/pt/");
        QTest::newRow("the document still arriving") << QByteArray("/stream/pt/");
    }

    void readOutTakesThePageAsItStands()
    {
        QFETCH(QByteArray, page);
        GoOnline(page);
        StartProgram();
        QTRY_VERIFY(FormBrowser->FMXChromium1->Initialized());
        QTRY_VERIFY_WITH_TIMEOUT(FormMain && FormMain->Visible(), 20000);
        const qint64 handedOver = FSinceStart.elapsed();
        qInfo("main window at %lld ms", handedOver);
        // At the read-out, not when the guard gives up.
        QVERIFY2(handedOver < 7000 + TFormBrowser::ReadOutGuardMs, QByteArray::number(handedOver));
        QCOMPARE(TSpeedTest::FSpeedTestData, LiveRecord());
        QTRY_COMPARE_WITH_TIMEOUT(FormMain->SkLblIP(), QStringLiteral("10.8.8.8"), 5000);
        QCOMPARE(FormMain->SkLblProvedor(), QStringLiteral("Claro & Cia Telecom"));
    }

    // The measurement says whether the page had finished when it was read,
    // and the speed page marks a partial reading with its caption.
    void readOutRecordsWhetherTheFiguresWereFinal_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("final");
        QTest::newRow("page finished") << QByteArray("/measured/pt/") << true;
        QTest::newRow("page still measuring") << QByteArray("/live/pt/") << false;
    }

    void readOutRecordsWhetherTheFiguresWereFinal()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, final);
        GoOnline(page);
        StartProgram();
        QTRY_VERIFY_WITH_TIMEOUT(FormMain && FormMain->Visible(), 20000);
        const TSpeedTestData data = TSpeedTest::FSpeedTestData;
        QCOMPARE(data.DownloadFinal, final);
        QCOMPARE(data.DownloadValue, final ? QStringLiteral("95") : QStringLiteral("91"));
        QTRY_VERIFY_WITH_TIMEOUT(!FormMain->TimerGetInfoNetwork.isActive(), 5000);
        QCOMPARE(FormMain->SkLblParcialVisible(), !final);
        QQuickItem *caption = FindItem(FormMain, "SkLblParcial");
        QVERIFY(caption);
        QCOMPARE(caption->property("text").toString(), final ? QString() : QStringLiteral("parcial"));
    }

    // A page that prints its figures with units and decimals is read with
    // them: the cards and the report show each figure in its true unit,
    // never one a thousand times off, never "Unknown" for a printed figure.
    void figuresAsThePagePrintsThem_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("cards");  // download text and unit, upload text and unit
        QTest::addColumn<QStringList>("report"); // the download and upload lines
        QTest::newRow("870 Kbps") << QByteArray("/units/870/Kbps/350/Kbps/")
                                  << QStringList{"870", "kbps", "350", "kbps"}
                                  << QStringList{"Download: 870 Kbps (final)",
                                                 "Upload: 350 Kbps (parcial: a página ainda media quando foi lida)"};
        QTest::newRow("7.5 Mbps") << QByteArray("/units/7.5/Mbps/0/Mbps/") << QStringList{"7,5", "mbps", "0", "mbps"}
                                  << QStringList{"Download: 7.5 Mbps (final)", "Upload (estimativa): 0 Mbps"};
        QTest::newRow("7,5 Mbps") << QByteArray("/units/7,5/Mbps/0,9/Mbps/")
                                  << QStringList{"7,5", "mbps", "0,9", "mbps"}
                                  << QStringList{"Download: 7,5 Mbps (final)",
                                                 "Upload: 0,9 Mbps (parcial: a página ainda media quando foi lida)"};
        QTest::newRow("1.2 Gbps") << QByteArray("/units/1.2/Gbps/0/Mbps/") << QStringList{"1,2", "gbps", "30", "mbps"}
                                  << QStringList{"Download: 1.2 Gbps (final)", "Upload (estimativa): 30 Mbps"};
        QTest::newRow("1 Gbps") << QByteArray("/units/1/Gbps/940/Mbps/") << QStringList{"1", "gbps", "940", "mbps"}
                                << QStringList{"Download: 1 Gbps (final)",
                                               "Upload: 940 Mbps (parcial: a página ainda media quando foi lida)"};
    }
    void figuresAsThePagePrintsThem()
    {
        QFETCH(QByteArray, page);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, report);
        GoOnline(page);
        StartProgram();
        QTRY_VERIFY_WITH_TIMEOUT(FormMain && FormMain->Visible(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!FormMain->FConexaoNetPending, 5000);
        // The cards as the end of a replay leaves them.
        Replay::SetTimeScale(0.02);
        const auto restore = qScopeGuard([] { Replay::SetTimeScale(1.0); });
        FormMain->SkAniStartAnimationFinish();
        QTRY_VERIFY_WITH_TIMEOUT(FormMain->SkAniStartVisible() && TSpeedTest::FTypeData == QLatin1String("Upload"),
                                 10000);
        QCOMPARE((QStringList{FormMain->SkLblVelocidadeDownload(), FormMain->SkLblUnidadeDownload(),
                              FormMain->SkLblVelocidadeUpload(), FormMain->SkLblUnidadeUpload()}),
                 cards);
        QTRY_VERIFY_WITH_TIMEOUT(!FormMain->TimerGetInfoNetwork.isActive(), 5000);
        QCOMPARE(FormMain->SkLblUploadNote(),
                 report.at(1).startsWith(QLatin1String("Upload (estimativa)")) ? QStringLiteral("estimativa")
                                                                             : QStringLiteral("parcial"));
        TReportView::Instance()->BtnRelatorioClick();
        const QStringList lines = TReportView::Instance()->Text().split(QLatin1Char('\n'));
        const qsizetype download = lines.indexOf(report.at(0));
        QVERIFY2(download > 0, qPrintable(TReportView::Instance()->Text()));
        QCOMPARE(lines.mid(download, 4),
                 (QStringList{report.at(0), report.at(1), "Latência com carga: 31 ms", "Latência sem carga: 9 ms"}));
        TReportView::Instance()->SkSvgCloseClick();
    }

    // A page that fails to load is no reading: the record says how it
    // failed, the speed page's caption says "falhou", and the report says so
    // with no figure. The main window still comes at the read-out.
    void failedPageIsReportedAsFailed_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("failure");
        const QString prefix = QStringLiteral("a página de medição falhou ao carregar: ");
        QTest::newRow("HTTP 404") << QByteArray("/missing/pt/")
                                  << prefix + "o servidor respondeu com erro HTTP 404 (página não encontrada)";
        QTest::newRow("HTTP 500") << QByteArray("/broken/pt/")
                                  << prefix + "o servidor respondeu com erro HTTP 500 (erro no servidor)";
        QTest::newRow("connection refused") << QByteArray("refused") << prefix + "conexão recusada";
        QTest::newRow("TLS error") << QByteArray("tls") << prefix + "falha na conexão segura (TLS)";
    }

    void failedPageIsReportedAsFailed()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, failure);
        GoOnline(page.startsWith('/') ? page : QByteArray("/pt/"));
        if (page == "refused")
            qputenv("QUILLMAR_SPEEDTEST_URL", "http://127.0.0.1:" + QByteArray::number(ClosedLoopbackPort()) + "/pt/");
        QTcpServer plain; // answers a TLS handshake with plain text and hangs up
        if (page == "tls") {
            QVERIFY(plain.listen(QHostAddress::LocalHost));
            connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
                while (QTcpSocket *socket = plain.nextPendingConnection()) {
                    socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                }
            });
            qputenv("QUILLMAR_SPEEDTEST_URL", "https://127.0.0.1:" + QByteArray::number(plain.serverPort()) + "/pt/");
        }
        StartProgram();
        QTRY_VERIFY_WITH_TIMEOUT(FormMain && FormMain->Visible(), 20000);
        const qint64 handedOver = FSinceStart.elapsed();
        qInfo("main window at %lld ms", handedOver);
        QVERIFY2(handedOver >= 7000 && handedOver < 7000 + TFormBrowser::ReadOutGuardMs,
                 QByteArray::number(handedOver));
        TSpeedTestData failed;
        failed.PageFailure = failure;
        QCOMPARE(TSpeedTest::FSpeedTestData, failed);

        QTRY_VERIFY_WITH_TIMEOUT(!FormMain->TimerGetInfoNetwork.isActive(), 5000);
        QQuickItem *caption = FindItem(FormMain, "SkLblParcial");
        QVERIFY(caption);
        QCOMPARE(caption->property("text").toString(), QStringLiteral("falhou"));
        QCOMPARE(FormMain->SkLblIP(), QStringLiteral("Desconhecido"));

        const QString report = ReportText();
        QVERIFY2(report.contains(QStringLiteral("\nNenhuma medição: %1.\n").arg(failure)), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("\nTeste de velocidade: nenhuma medição (%1)\n").arg(failure)),
                 qPrintable(report));
        for (const char *word : {"parcial", "Unknown", "Mbps", "Download:"})
            QVERIFY2(!report.contains(QLatin1String(word)), word);
    }

    // The check failed when the program opened and passed when the main
    // window came: the page was never opened, and that is the reason given.
    void pageNeverOpenedIsTheReason()
    {
        GoOnline();
        auto checks = std::make_shared<int>(0);
        FConnectivity = std::make_unique<TLoopbackHttpServer>([checks](const TLoopbackRequest &, QTcpSocket *socket) {
            if (++*checks == 1)
                TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(503, "Service Unavailable"));
            else
                TLoopbackHttpServer::Answer(socket, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
        });
        qputenv("QUILLMAR_CONNECTIVITY_URL", FConnectivity->Url("/generate_204"));
        StartProgram();
        QTRY_VERIFY_WITH_TIMEOUT(FormMain && FormMain->Visible(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(FormMain->FConexaoNet, 5000);
        QVERIFY(TSpeedTest::FSpeedTestData.PageNotOpened);
        QCOMPARE(PathCount(FSite->Requests(), "/pt/"), 0);
        const QString report = ReportText();
        QVERIFY2(report.contains(QStringLiteral("Nenhuma medição: a verificação de conexão falhou quando o programa "
                                                "abriu e a página de medição não foi aberta")),
                 qPrintable(report));
        QVERIFY(!report.contains(QStringLiteral("falhou ou não respondeu")));
    }

    // The engine refuses the first attempts; creation is asked for again each
    // second until accepted, and the measurement is taken as usual.
    void creationIsRetriedUntilTheEngineIsReady()
    {
        GoOnline();
        int readyAsked = 0;
        TBrowserComponent::SetEngineReadyCheck([&readyAsked] { return ++readyAsked > 3; });
        const TClock::time_point start = TClock::now();
        StartProgram();
        QTRY_VERIFY(!FormBrowser->CheckPending());
        QVERIFY(!FormBrowser->FMXChromium1->Initialized());
        QVERIFY(FormBrowser->Timer1.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(FSite && PathCount(FSite->Requests(), "/pt/") == 1, 10000);
        QCOMPARE(readyAsked, 4);
        QVERIFY(!FormBrowser->Timer1.isActive());
        const auto loadedAfter = FSite->Requests().first().at - start;
        QVERIFY2(loadedAfter >= 2500ms, QByteArray::number(qint64((loadedAfter / 1ms))));
        QTRY_VERIFY_WITH_TIMEOUT(FormMain && FormMain->Visible(), 20000);
        QVERIFY(!TSpeedTest::FSpeedTestData.DownloadValue.isEmpty());
        QCOMPARE(TSpeedTest::FSpeedTestData.UserIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(readyAsked, 4);
    }

    // The measuring process fails the program: it refuses the engine (the
    // error box, and the program ends), ends at once, speaks nonsense, or
    // never answers. The splash never stays: the hand-over comes with the
    // reason, and the process does not outlive it.
    void measuringProcessFaults_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("failure"); // empty: the program ends with the error box
        QTest::newRow("refuses the engine") << QByteArray("printf 'problem 12\\nother engine'; exit 1") << QString();
        QTest::newRow("ends at once") << QByteArray("exit 3")
                                      << QStringLiteral("o navegador de medição terminou inesperadamente");
        QTest::newRow("speaks nonsense") << QByteArray("printf 'nonsense\\n'; exec sleep 60")
                                         << QStringLiteral("o navegador de medição terminou inesperadamente");
        QTest::newRow("never answers") << QByteArray("exec sleep 60")
                                       << QStringLiteral("a página de medição não carregou a tempo");
    }

    void measuringProcessFaults()
    {
#ifndef Q_OS_LINUX
        QSKIP("the stand-in measuring processes are shell scripts");
#endif
        QFETCH(QByteArray, script);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString engine = dir.filePath("quillmar-engine");
        QFile file(engine);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script + "\n");
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        const QByteArray realEngine = qgetenv("QUILLMAR_ENGINE_PATH");
        const auto restore = qScopeGuard([&] { qputenv("QUILLMAR_ENGINE_PATH", realEngine); });
        qputenv("QUILLMAR_ENGINE_PATH", QFile::encodeName(engine));
        GoOnline();
        StartProgram();
        QStringList boxes;
        FApp->SetErrorBoxHandler([&boxes](const QString &text) { boxes << text; });
        // Seen while it runs (one that ends at once may never be).
        qint64 pid = 0;
        const auto engineSeen = [&pid] {
            if (FormBrowser && FormBrowser->FMXChromium1->EngineProcessId() > 0)
                pid = FormBrowser->FMXChromium1->EngineProcessId();
            return pid > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(engineSeen() || FApp->Terminated() || (FormMain && FormMain->Visible()), 20000);
        if (failure.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(FApp->Terminated(), 10000);
            QCOMPARE(FApp->ExitCode(), 1);
            QCOMPARE(boxes, QStringList{QStringLiteral("other engine.")});
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(FormMain && FormMain->Visible(), 20000);
        QVERIFY(boxes.isEmpty());
        TSpeedTestData failed;
        failed.PageFailure = failure;
        QCOMPARE(TSpeedTest::FSpeedTestData, failed);
        if (pid > 0)
            QTRY_VERIFY_WITH_TIMEOUT(!ProcessAlive(pid), 5000);
    }

    // The first close query refuses, hides the window and starts a forced
    // close; once the browser is gone a posted close lets the window go.
    void closeProtocol()
    {
        GoOnline();
        StartProgram();
        HoldReadOut();
        QVERIFY(WaitForTicks(1));
        QTRY_VERIFY_WITH_TIMEOUT(!OurRenderers().isEmpty(), 10000);
        const qint64 renderer = OurRenderers().first();
        int closeEvents = 0;
        TEventCounter counter(QEvent::Close, &closeEvents);
        FormBrowser->Window()->installEventFilter(&counter);
        FormBrowser->Window()->show();

        QVERIFY(!FormBrowser->FormCloseQuery());
        QVERIFY(FormBrowser->FClosing);
        QVERIFY(!FormBrowser->FCanClose);
        QVERIFY(!FormBrowser->Visible());
        // A later query only answers; the close it started is still under way.
        QVERIFY(!FormBrowser->FormCloseQuery());
        QVERIFY(FormBrowser->FMXChromium1->Initialized());

        QTRY_VERIFY_WITH_TIMEOUT(FormBrowser->FCanClose, 5000);
        QVERIFY(!FormBrowser->FMXChromium1->Initialized());
        QTRY_COMPARE_WITH_TIMEOUT(closeEvents, 1, 2000);
        QVERIFY(FormBrowser->FormCloseQuery());
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessAlive(renderer), 5000);
        // Closing the window is not a hand-over.
        QTest::qWait(300);
        QVERIFY(!FormMain->Visible());
        QCOMPARE(FApp->MainForm(), FormSplash);
    }

    // What the hand-over does: ask to close, free at once. Whatever the engine
    // still has to say (the close, the browser gone, a pending read-out)
    // reaches nothing.
    void freeingTheWindowMidwayIsSafe_data()
    {
        QTest::addColumn<bool>("readOutPending");
        QTest::newRow("during the close") << false;
        QTest::newRow("during the close and a read-out") << true;
    }

    void freeingTheWindowMidwayIsSafe()
    {
        QFETCH(bool, readOutPending);
        GoOnline();
        StartProgram();
        HoldReadOut();
        QVERIFY(WaitForTicks(2));
        QTRY_VERIFY_WITH_TIMEOUT(!OurRenderers().isEmpty(), 10000);
        const qint64 renderer = OurRenderers().first();
        if (readOutPending)
            FormBrowser->FMXChromium1->RetrieveHTML();
        FormBrowser->Close();
        delete FormBrowser;
        FormBrowser = nullptr;
        QTest::qWait(1500);
        QCOMPARE(TSpeedTest::FSpeedTestData, TSpeedTestData{});
        QVERIFY(!FormMain->Visible());
        QCOMPARE(FApp->MainForm(), FormSplash);
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessAlive(renderer), 5000);
    }

    // The page gets no pop-ups, permissions, plugins, clipboard, local files
    // or downloads, and keeps nothing on disk.
    void pageIsFencedIn()
    {
        GoOnline("/hostile/pt/");
        StartProgram();
        HoldReadOut();
        QTRY_VERIFY(FormBrowser->FMXChromium1->Initialized());
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const QStringList before = QDir(downloads).entryList(QDir::Files);

        // Geolocation is absent from the list: the engine never even asks for
        // it here; it must simply never be granted.
        const QStringList expected{"clipboard/refused",   "download/clicked", "file/refused",
                                   "notification/denied", "plugins/0",        "popup/blocked"};
        QStringList reports;
        const auto collect = [&] {
            reports.clear();
            for (const TLoopbackRequest &request : FSite->Requests())
                if (request.path.startsWith("/report/"))
                    reports << QString::fromUtf8(request.path.mid(8));
            reports.sort();
        };
        QTRY_VERIFY2_WITH_TIMEOUT((collect(), reports.size() >= expected.size()),
                                  qPrintable(reports.join(QLatin1Char(' '))), 10000);
        // Late answers would show up now.
        QTest::qWait(1000);
        collect();
        reports.removeAll(QStringLiteral("geolocation/denied"));
        QCOMPARE(reports, expected);
        QCOMPARE(QDir(downloads).entryList(QDir::Files), before);
        QCOMPARE(PathCount(FSite->Requests(), "/pt/popup"), 0);
    }

    // The real program, online, with its own home and XDG folders, against a
    // page that uses every storage API and sound: the page is read, the
    // renderer goes with the hand-over while the program keeps running,
    // nothing at all (not even an empty folder) is left in those folders, and
    // nothing is printed on standard error.
    void onlineRunLeavesNothingBehind()
    {
        GoOnline("/live/pt/");
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QStringList places{"home", "data", "cache", "config", "state", "runtime"};
        for (const QString &place : places)
            QVERIFY(QDir(root.path()).mkpath(place));
        QFile::setPermissions(root.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", root.filePath("home"));
        environment.insert("XDG_DATA_HOME", root.filePath("data"));
        environment.insert("XDG_CACHE_HOME", root.filePath("cache"));
        environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
        environment.insert("XDG_STATE_HOME", root.filePath("state"));
        environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        environment.insert("QUILLMAR_CONNECTIVITY_URL", qEnvironmentVariable("QUILLMAR_CONNECTIVITY_URL"));
        environment.insert("QUILLMAR_SPEEDTEST_URL", qEnvironmentVariable("QUILLMAR_SPEEDTEST_URL"));
        // A user's own logging rules would rightly print.
        environment.remove("QT_LOGGING_RULES");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUILLMAR_APP_PATH), {});
        QVERIFY(program.waitForStarted());
        const auto stopProgram = [&program] {
            if (program.state() == QProcess::NotRunning)
                return;
            program.terminate();
            if (!program.waitForFinished(5000)) {
                program.kill();
                program.waitForFinished(5000);
            }
        };
        const auto stopOnFailure = qScopeGuard(stopProgram);

        // IndexedDB and the cache API are what made the engine create its
        // folders; the others may not finish before the hand-over on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(Reports(FSite->Requests(), "storage/").contains("storage/indexeddb") &&
                                     Reports(FSite->Requests(), "storage/").contains("storage/cache"),
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!OurRenderers().isEmpty(), 5000);
        // The hand-over: the page stops, its renderer and the measuring
        // process end.
        QTRY_VERIFY_WITH_TIMEOUT(OurRenderers().isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(ProcessesUnder(program.processId()), QList<qint64>(), 10000);
        QCOMPARE(program.state(), QProcess::Running);
        QCOMPARE(PathCount(FSite->Requests(), "/live/pt/"), 1);
        qInfo("storage used: %s", qPrintable(Reports(FSite->Requests(), "storage/").join(QLatin1Char(' '))));

        stopProgram();
        for (const QString &place : places)
            QVERIFY2(FilesUnder(root.filePath(place)).isEmpty(),
                     qPrintable(FilesUnder(root.filePath(place)).join(QLatin1Char('\n'))));
        const QByteArray errors = program.readAllStandardError();
        QVERIFY2(errors.isEmpty(), errors.constData());
    }
};

int main(int argc, char *argv[])
{
    // Renderers left behind by a measuring process that ended stay below
    // this process, where the tests look for them.
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
    TGlobalCEFApp::SetProcessArguments(argc, argv);
    CreateGlobalCEFApp();
    if (!GlobalCEFApp->StartMainProcess()) {
        DestroyGlobalCEFApp();
        return 1;
    }
    int result = 0;
    {
        QApplication application(argc, argv);
        TestBrowser test;
        result = QTest::qExec(&test, argc, argv);
    }
    DestroyGlobalCEFApp();
    return result;
}

#include "tst_browser.moc"
