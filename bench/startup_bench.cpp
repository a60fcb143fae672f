// Start-up benchmark. Every figure is read against one anchor from the same
// run: bench/bare_window, the smallest Qt Quick program (a separate
// executable that links neither the engine nor the program's library),
// drawn as the program draws (software, no GL), started in turn with the
// program's samples. Times count from the exec of each child (ChildRun.h).
// Printed, each with its target: exec to main() and exec to the splash's
// first frame against the anchor's; the main window's first frame after
// the failed check (offline) and after the read-out of the page (online, a
// loopback copy); the memory after the hand-over against the anchor's.
// Exits 1 when a target is missed or a child gave no figures. Run without
// arguments; it starts itself as a child for every sample:
//
//   taskset -c 6,7 xvfb-run -a -s "-screen 0 1280x800x24" build/bench/startup_bench   # QUILLMAR_BENCH_RUNS=N, default 10
//
// QUILLMAR_BENCH_SPLASH_ONLY=1 takes only the anchor's and the splash's
// samples (the other figures then read as missed).
#include "ChildRun.h"
#include "Measure.h"
#include "ProgramProbe.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "views/Brawser.View.h"

#include "tools/ProgramHarness.h"

#include <QApplication>
#include <QMutex>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

using Measure::NowNs;
using Probe::Report;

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
        Probe::ReportSplashFrame(app, splashOnly);
        if (FormBrowser) {
            QObject::connect(&FormBrowser->TimerGetHtml, &QTimer::timeout, &app, [] { Report("readout", NowNs()); });
        }
        Probe::ReportMainFrame(app, [&app] { ReportAfterHandOver(app, 5000); });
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

// One figure against its target: printed on one line, a miss remembered.
class TVerdicts
{
public:
    // Met when value <= target; a value of -1 (never measured) is a miss.
    void Line(const char *name, const QString &text, double value, double target)
    {
        const bool met = value >= 0 && value <= target;
        std::printf("%s: %s   %s\n", name, qPrintable(text), met ? "ok" : "MISSED");
        if (!met)
            FMissed << QLatin1String(name);
    }
    void Fail(const QString &what) { FMissed << what; }
    int Finish() const
    {
        if (FMissed.isEmpty()) {
            std::printf("every target met\n");
            return 0;
        }
        std::printf("MISSED: %s\n", qPrintable(FMissed.join(QStringLiteral("; "))));
        return 1;
    }

private:
    QStringList FMissed;
};

double Ratio(double value, double anchor)
{
    return value > 0 && anchor > 0 ? value / anchor : -1;
}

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
    env.insert(QStringLiteral("QUILLMAR_ENGINE_PATH"), QStringLiteral(QUILLMAR_ENGINE));
    env.insert(QStringLiteral("QUILLMAR_PROBE_PATH"), QStringLiteral(QUILLMAR_PROBE));
    // The anchor drawn as the program draws.
    QProcessEnvironment bareEnv = QProcessEnvironment::systemEnvironment();
    bareEnv.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    bareEnv.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));

    QList<double> bareEntry, bareFrame, bareRss, barePss, entry, splash, offlineMain, offlineRss, offlinePss,
        onlineMain, onlineFromStart, onlineRss, onlinePss, onlineCpu, renderers;
    int bareFailed = 0, splashFailed = 0, offlineFailed = 0, onlineFailed = 0;
    const QStringList hold{QStringLiteral("--hold"), QStringLiteral("3000")};
    const bool splashOnly = qEnvironmentVariableIsSet("QUILLMAR_BENCH_SPLASH_ONLY");
    for (int i = 0; i < runs; ++i) {
        std::fprintf(stderr, "run %d of %d\n", i + 1, runs);
        TRun r = RunChild(bare, hold, bareEnv);
        if (r.Has("entry") && r.Has("frame") && r.Has("rss")) {
            bareEntry << r.Ms("entry");
            bareFrame << r.Ms("frame");
            bareRss << r.values.value("rss") / 1024.0;
            barePss << r.values.value("pss") / 1024.0;
        } else {
            ++bareFailed;
        }

        site.SetMode(TSite::TMode::OnlineNoPage);
        r = RunChild(self, {QStringLiteral("--child=splash")}, env);
        if (r.Has("entry") && r.Has("splash")) {
            entry << r.Ms("entry");
            splash << r.Ms("splash");
        } else {
            ++splashFailed;
        }

        if (splashOnly)
            continue;
        site.SetMode(TSite::TMode::Offline);
        r = RunChild(self, {QStringLiteral("--child=app")}, env);
        const QList<qint64> checks = site.CheckAnswers();
        if (r.Has("entry") && r.Has("main") && r.Has("rss") && !checks.isEmpty()) {
            entry << r.Ms("entry");
            offlineMain << (r.values["main"] - checks.first()) / 1e6;
            offlineRss << r.values.value("rss") / 1024.0;
            offlinePss << r.values.value("pss") / 1024.0;
        } else {
            ++offlineFailed;
        }

        site.SetMode(TSite::TMode::Online);
        r = RunChild(self, {QStringLiteral("--child=app")}, env);
        if (r.Has("entry") && r.Has("readout") && r.Has("main") && r.Has("rss")) {
            entry << r.Ms("entry");
            onlineMain << r.Between("readout", "main");
            onlineFromStart << r.Ms("main");
            onlineRss << r.values.value("rss") / 1024.0;
            onlinePss << r.values.value("pss") / 1024.0;
            onlineCpu << r.values.value("cpu_ppm") / 1e4;
            renderers << r.values.value("renderers");
        } else {
            ++onlineFailed;
        }
    }

    using Measure::Median;
    using Measure::Percentile;
    const double bMain = Median(bareEntry), bFrame = Median(bareFrame), bRss = Median(bareRss);
    const double pMain = Median(entry), pSplash = Median(splash);
    std::printf("machine: %s\n", qPrintable(Measure::Machine()));
    std::printf("runs: %d of each, interleaved, medians; times from the exec of each process\n", runs);
    std::printf("anchor, the bare window drawn as the program draws (software, no GL): main() at %.1f ms, first frame "
                "at %.1f ms, RSS %.1f MB, PSS %.1f MB\n",
                bMain, bFrame, bRss, Median(barePss));
    TVerdicts verdicts;
    verdicts.Line("exec to main()", QStringLiteral("%1x the bare window (%2 ms)   target <= 1.3x")
                      .arg(Ratio(pMain, bMain), 0, 'f', 2)
                      .arg(pMain, 0, 'f', 1),
                  Ratio(pMain, bMain), 1.3);
    const double splashRatio = Ratio(pSplash, bFrame);
    verdicts.Line("exec to the splash's first frame", QStringLiteral("%1x the bare window's first frame (%2 ms, p90 %3)   "
                                 "target <= 1.5x (moonshot 1.2x: %4)")
                      .arg(splashRatio, 0, 'f', 2)
                      .arg(pSplash, 0, 'f', 1)
                      .arg(Percentile(splash, 0.9), 0, 'f', 1)
                      .arg(splashRatio >= 0 && splashRatio <= 1.2 ? QStringLiteral("met")
                                                                   : QStringLiteral("not met")),
                  splashRatio, 1.5);
    verdicts.Line("RSS offline after the hand-over", QStringLiteral("+%1 MB over the bare window (%2 MB)   target <= +30 MB")
                      .arg(Median(offlineRss) - bRss, 0, 'f', 1)
                      .arg(Median(offlineRss), 0, 'f', 1),
                  offlineRss.isEmpty() ? -1 : Median(offlineRss) - bRss, 30);
    verdicts.Line("RSS online after the hand-over", QStringLiteral("+%1 MB over the bare window (%2 MB)   target <= +60 MB")
                      .arg(Median(onlineRss) - bRss, 0, 'f', 1)
                      .arg(Median(onlineRss), 0, 'f', 1),
                  onlineRss.isEmpty() ? -1 : Median(onlineRss) - bRss, 60);
    std::printf("PSS of the program and its children after the hand-over: online %.1f MB, offline %.1f MB, the bare "
                "window %.1f MB   information\n",
                Median(onlinePss), Median(offlinePss), Median(barePss));
    verdicts.Line("offline: main window's first frame", QStringLiteral("+%1 ms after the failed check (p90 %2)   target <= "
                                 "150 ms")
                      .arg(Median(offlineMain), 0, 'f', 1)
                      .arg(Percentile(offlineMain, 0.9), 0, 'f', 1),
                  offlineMain.isEmpty() ? -1 : Median(offlineMain), 150);
    verdicts.Line("online: main window's first frame", QStringLiteral("+%1 ms after the read-out (p90 %2; %3 ms after the "
                                 "exec)   target <= 100 ms")
                      .arg(Median(onlineMain), 0, 'f', 1)
                      .arg(Percentile(onlineMain, 0.9), 0, 'f', 1)
                      .arg(Median(onlineFromStart), 0, 'f', 0),
                  onlineMain.isEmpty() ? -1 : Median(onlineMain), 100);
    verdicts.Line("idle CPU after the online hand-over", QStringLiteral("%1 % of one core (max %2 %)   target <= 1 %")
                      .arg(Median(onlineCpu), 0, 'f', 2)
                      .arg(Percentile(onlineCpu, 1.0), 0, 'f', 2),
                  onlineCpu.isEmpty() ? -1 : Median(onlineCpu), 1);
    verdicts.Line("renderers left after the online hand-over", QStringLiteral("at most %1 in a run   target 0")
                      .arg(Percentile(renderers, 1.0), 0, 'f', 0),
                  renderers.isEmpty() ? -1 : Percentile(renderers, 1.0), 0);
    const auto failed = [&](int count, const char *what) {
        if (count) {
            const QString text = QStringLiteral("%1 of %2 %3 gave no figures").arg(count).arg(runs).arg(QLatin1String(what));
            std::printf("%s\n", qPrintable(text));
            verdicts.Fail(text);
        }
    };
    failed(bareFailed, "bare windows");
    failed(splashFailed, "splash starts");
    failed(offlineFailed, "offline starts");
    failed(onlineFailed, "online starts");
    return verdicts.Finish();
}

} // namespace

int main(int argc, char **argv)
{
    // The stamp compared with the bare window's: taken first thing.
    const qint64 entered = NowNs();
    for (int i = 1; i < argc; ++i) {
        const bool splashOnly = qstrcmp(argv[i], "--child=splash") == 0;
        if (splashOnly || qstrcmp(argv[i], "--child=app") == 0) {
            Report("entry", entered);
            return ChildApp(argc, argv, splashOnly);
        }
    }
    return Parent(argc, argv);
}
