// Start-up benchmark. Each figure is printed against its anchor from the same
// run: the splash's first frame against a bare Qt Quick window (a separate
// executable that links neither the engine nor the program's library), the
// main window's first frame against the failed connectivity check (offline)
// and against the read-out of the page (online, a loopback copy of the
// page), the memory after the hand-over against the bare window's. Run
// without arguments; it starts itself as a child for every sample.
#include "ChildRun.h"
#include "Measure.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Splash.view.h"

#include "tools/ProgramHarness.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

using Measure::NowNs;

void Report(const char *what, qint64 value)
{
    std::printf("%s %lld\n", what, static_cast<long long>(value));
    std::fflush(stdout);
}

// After the hand-over: settle, then memory of the program (RSS) and of it
// with its children (PSS), the CPU they use over idleMs, and the engine's
// renderers still running.
void ReportAfterHandOver(TApplication &app, int idleMs)
{
    QTimer::singleShot(3000, &app, [&app, idleMs] {
        const double cpu0 = Measure::CpuSeconds(Measure::Tree(getpid()));
        QTimer::singleShot(idleMs, &app, [&app, cpu0, idleMs] {
            const QList<qint64> tree = Measure::Tree(getpid());
            Report("rss", Measure::RssKb(getpid()));
            Report("pss", Measure::PssKb(tree));
            Report("cpu_ppm", qint64((Measure::CpuSeconds(tree) - cpu0) * 1e6 / (idleMs / 1000.0)));
            Report("renderers", Measure::Renderers(tree));
            app.Terminate();
        });
    });
}

// The program's own start-up, as app/main.cpp runs it.
int ChildApp(int argc, char **argv, bool splashOnly)
{
    return StartProgram(argc, argv, [splashOnly](TApplication &app) {
        app.CreateForms();
        bool splashSeen = false;
        QObject::connect(
            FormSplash->Window(), &QQuickWindow::frameSwapped, FormSplash,
            [&] {
                if (splashSeen)
                    return;
                splashSeen = true;
                Report("splash", NowNs());
                if (splashOnly)
                    QMetaObject::invokeMethod(
                        &app, [&app] { app.Terminate(); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        if (FormBrowser) {
            QObject::connect(&FormBrowser->TimerGetHtml, &QTimer::timeout, &app, [] { Report("readout", NowNs()); });
        }
        bool mainSeen = false;
        bool mainHooked = false;
        // Asking for the main window would finish building it at once, so
        // wait until it exists by itself.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (mainHooked || !FormMain || !FormMain->WindowReady())
                return;
            mainHooked = true;
            poll.stop();
            QObject::connect(
                FormMain->Window(), &QQuickWindow::frameSwapped, FormMain,
                [&] {
                    if (mainSeen)
                        return;
                    mainSeen = true;
                    Report("main", NowNs());
                    QMetaObject::invokeMethod(
                        &app, [&app] { ReportAfterHandOver(app, 5000); }, Qt::QueuedConnection);
                },
                Qt::DirectConnection);
        });
        poll.start(1);
        app.MainForm()->Show();
        return QApplication::exec();
    });
}

// The loopback site of a run, on its own thread so a busy parent never
// delays an answer. The connectivity check gets 204 (online) or 503
// (offline); the page is served or never answered (the splash then stays up).
// Each answer to the check is stamped.
class TSite
{
public:
    enum class TMode { Offline, OnlineNoPage, Online };

    TSite() : FSite([this](const QByteArray &path) { return Answer(path); }) {}
    QString Url(const char *path) const { return QString::fromLatin1(FSite.Url(path)); }
    void SetMode(TMode mode)
    {
        QMutexLocker lock(&FLock);
        FMode = mode;
        FCheckAnswers.clear();
    }
    QList<qint64> CheckAnswers()
    {
        QMutexLocker lock(&FLock);
        return FCheckAnswers;
    }

private:
    QByteArray Answer(const QByteArray &path)
    {
        QMutexLocker lock(&FLock);
        if (path == "/generate_204") {
            FCheckAnswers.append(NowNs());
            return FMode == TMode::Offline ? TLoopbackHttpServer::Status(503, "Service Unavailable")
                                           : TLoopbackHttpServer::Status(204, "No Content");
        }
        return FMode == TMode::Online ? TStartupSite::Page() : QByteArray();
    }

    QMutex FLock;
    TMode FMode = TMode::Offline;
    QList<qint64> FCheckAnswers;
    // Last, so it goes first: no answer runs on a site half gone.
    TStartupSite FSite;
};

int Parent(int argc, char **argv)
{
    QCoreApplication core(argc, argv);
    const int runs = qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS")
                         : 10;
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QStringLiteral(QUILLMAR_BARE_WINDOW);
    TSite site;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"), site.Url("/generate_204"));
    env.insert(QStringLiteral("QUILLMAR_SPEEDTEST_URL"), site.Url("/pt/"));
    // The anchor drawn as the program draws, and with Qt's defaults (GL).
    QProcessEnvironment bareSoftware = QProcessEnvironment::systemEnvironment();
    bareSoftware.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    bareSoftware.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    QProcessEnvironment bareDefault = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_XCB_GL_INTEGRATION"})
        bareDefault.remove(QString::fromLatin1(name));

    QList<double> bareFrame, bareRss, barePss, glFrame, glRss, glPss, splash, offlineMain, offlineRss, offlinePss,
        onlineMain, onlineFromStart, onlineRss, onlinePss, onlineCpu, renderers;
    const QStringList hold{QStringLiteral("--hold"), QStringLiteral("3000")};
    for (int i = 0; i < runs; ++i) {
        std::fprintf(stderr, "run %d of %d\n", i + 1, runs);
        TRun r = RunChild(bare, hold, bareSoftware);
        bareFrame << r.Ms("frame");
        bareRss << r.values.value("rss") / 1024.0;
        barePss << r.values.value("pss") / 1024.0;
        r = RunChild(bare, hold, bareDefault);
        glFrame << r.Ms("frame");
        glRss << r.values.value("rss") / 1024.0;
        glPss << r.values.value("pss") / 1024.0;

        site.SetMode(TSite::TMode::OnlineNoPage);
        splash << RunChild(self, {QStringLiteral("--child=splash")}, env).Ms("splash");

        site.SetMode(TSite::TMode::Offline);
        r = RunChild(self, {QStringLiteral("--child=app")}, env);
        const QList<qint64> checks = site.CheckAnswers();
        if (!checks.isEmpty() && r.values.contains("main"))
            offlineMain << (r.values["main"] - checks.first()) / 1e6;
        offlineRss << r.values.value("rss") / 1024.0;
        offlinePss << r.values.value("pss") / 1024.0;

        site.SetMode(TSite::TMode::Online);
        r = RunChild(self, {QStringLiteral("--child=app")}, env);
        if (r.values.contains("readout") && r.values.contains("main")) {
            onlineMain << (r.values["main"] - r.values["readout"]) / 1e6;
            onlineFromStart << r.Ms("main");
        }
        onlineRss << r.values.value("rss") / 1024.0;
        onlinePss << r.values.value("pss") / 1024.0;
        onlineCpu << r.values.value("cpu_ppm") / 1e4;
        renderers << r.values.value("renderers", -1);
    }
    using Measure::Median;
    const double b = Median(bareFrame), s = Median(splash);
    const double rss = std::max(Median(onlineRss), Median(offlineRss));
    const double pss = std::max(Median(onlinePss), Median(offlinePss));
    std::printf("machine: %s\n", qPrintable(Measure::Machine()));
    std::printf("runs: %d of each, medians; times from process start\n", runs);
    std::printf("bare window (software, no GL): first frame %.1f ms, RSS %.1f MB, PSS %.1f MB\n", b, Median(bareRss),
                Median(barePss));
    std::printf("bare window (Qt's defaults):   first frame %.1f ms, RSS %.1f MB, PSS %.1f MB\n", Median(glFrame),
                Median(glRss), Median(glPss));
    std::printf("splash first frame: %.2fx bare (%.1f ms; %.2fx the bare window with Qt's defaults)   target <= 1.2x\n",
                b > 0 ? s / b : 0.0, s, Median(glFrame) > 0 ? s / Median(glFrame) : 0.0);
    std::printf("offline: main window first frame +%.1f ms after the failed check (p90 %.1f ms)   target <= 150 ms\n",
                Median(offlineMain), Measure::Percentile(offlineMain, 0.9));
    std::printf("online: main window first frame +%.1f ms after the read-out (p90 %.1f ms; %.0f ms after start)   "
                "target <= 100 ms\n",
                Median(onlineMain), Measure::Percentile(onlineMain, 0.9), Median(onlineFromStart));
    std::printf("RSS after the hand-over: +%.1f MB over bare (online %.1f MB, offline %.1f MB)   target <= +60 MB\n",
                rss - Median(bareRss), Median(onlineRss), Median(offlineRss));
    std::printf("PSS of the program and its children: +%.1f MB over bare (online %.1f MB, offline %.1f MB)   "
                "target <= +80 MB\n",
                pss - Median(barePss), Median(onlinePss), Median(offlinePss));
    std::printf("idle CPU after the hand-over (online, 5 s): %.2f %% of one core (max %.2f %%); renderers left: %.0f "
                "(max %.0f)   target ~0, none\n",
                Median(onlineCpu), Measure::Percentile(onlineCpu, 1.0), Median(renderers),
                Measure::Percentile(renderers, 1.0));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--child=app") == 0)
            return ChildApp(argc, argv, false);
        if (qstrcmp(argv[i], "--child=splash") == 0)
            return ChildApp(argc, argv, true);
        // The engine starts this same executable as its sub-process.
        if (qstrncmp(argv[i], "--type=", 7) == 0)
            return ChildApp(argc, argv, false);
    }
    return Parent(argc, argv);
}
