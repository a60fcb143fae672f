// UI-stall benchmark: the program started against network peers that stall
// (an HTTP peer that accepts and never answers, a name server that never
// answers, a redirect chain whose every hop answers late) and, as the
// anchor, against a healthy one. For each it prints the splash's first
// frame, the main window's first frame after the hand-over, and the longest
// stall of the UI thread (the largest gap between ticks of a 16 ms timer)
// during start-up (to the hand-over) and during the first show (to the
// first show's verdict). Run without arguments; it starts itself as a child
// for every sample:
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/stall_bench   # QUILLMAR_BENCH_RUNS=N, default 5
#include "ChildRun.h"
#include "Measure.h"
#include "ProgramProbe.h"

#include "app/Forms.h"
#include "platform/Application.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"

#include "tests/tools/LoopbackHttpServer.h"

#include <QApplication>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

#include <dlfcn.h>
#include <netdb.h>

// The name server that never answers, for one name: the program's own
// lookups call the system's getaddrinfo, and this definition in the
// executable comes first; the check's probe process has the same name of its
// own (tests/tools/probe-fakedns). Every other name goes to the real one.
namespace {
const char StalledHost[] = "stalled-resolver.quillmar.test";
} // namespace

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    if (node && qstrcmp(node, StalledHost) == 0) {
        std::this_thread::sleep_for(std::chrono::minutes(5));
        return EAI_AGAIN;
    }
    using TGetAddrInfo = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    static const auto real = reinterpret_cast<TGetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, res);
}

namespace {

using Measure::NowNs;
using Probe::Report;

// The UI thread's pulse: a 16 ms timer whose longest gap between two ticks
// is the longest time the thread did not get to it, kept per phase.
class TPulse : public QObject
{
public:
    TPulse()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(16);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            const qint64 now = NowNs();
            if (now - FLast > Longest[FPhase]) {
                Longest[FPhase] = now - FLast;
                LongestEnd[FPhase] = now;
            }
            FLast = now;
        });
    }
    void Start()
    {
        FLast = NowNs();
        FTimer.start();
    }
    void NextPhase() { FPhase = 1; }
    qint64 Longest[2] = {0, 0};
    qint64 LongestEnd[2] = {0, 0}; // when each longest gap ended

private:
    QTimer FTimer;
    qint64 FLast = 0;
    int FPhase = 0;
};

// The program's own start-up, as app/main.cpp runs it.
int ChildApp(int argc, char **argv, bool splashOnly)
{
    return StartProgram(argc, argv, [splashOnly](TApplication &app) {
        TPulse pulse;
        app.CreateForms();
        Probe::ReportSplashFrame(app, splashOnly);
        // The hand-over frees the measurement window first.
        if (FormBrowser)
            QObject::connect(FormBrowser, &QObject::destroyed, &app, [&pulse] {
                Report("handover", NowNs());
                pulse.NextPhase();
            });
        // After the main window's first frame, wait for the first show's verdict.
        QTimer verdict;
        QObject::connect(&verdict, &QTimer::timeout, &app, [&] {
            if (!FormMain->Visible() || FormMain->FConexaoNetPending)
                return;
            verdict.stop();
            Report("verdict", NowNs());
            // A moment of the window at rest after the verdict's effects.
            QTimer::singleShot(300, &app, [&] {
                Report("stall_startup", pulse.Longest[0]);
                Report("stall_show", pulse.Longest[1]);
                Report("stall_startup_end", pulse.LongestEnd[0]);
                Report("stall_show_end", pulse.LongestEnd[1]);
                app.Terminate();
            });
        });
        Probe::ReportMainFrame(app, [&verdict] { verdict.start(1); });
        app.MainForm()->Show();
        pulse.Start();
        return QApplication::exec();
    });
}

// The peers of a run, on their own thread so a busy parent never delays an
// answer.
void Route(const TLoopbackRequest &request, QTcpSocket *socket)
{
    const QByteArray path = request.path;
    if (path == "/generate_204") {
        TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(204, "No Content"));
    } else if (path.startsWith("/slowhop/")) {
        // /slowhop/N redirects N more times, each answer 900 ms late; the
        // chain of the bench is longer than the check's deadline.
        const int left = path.mid(9).toInt();
        const QByteArray answer =
            left == 0 ? TLoopbackHttpServer::Status(204, "No Content")
                      : TLoopbackHttpServer::Status(301, "Moved Permanently",
                                                    "Location: /slowhop/" + QByteArray::number(left - 1) + "\r\n");
        QTimer::singleShot(900, socket, [socket, answer] { TLoopbackHttpServer::Answer(socket, answer); });
    }
    // Anything else (/silent): accepted, read and never answered.
}

// Never fetched: every run ends before the page would be read.
QProcessEnvironment Environment(const QString &connectivityUrl)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"), connectivityUrl);
    env.insert(QStringLiteral("QUILLMAR_SPEEDTEST_URL"), QStringLiteral("http://127.0.0.1:9/pt/"));
    env.insert(QStringLiteral("QUILLMAR_ENGINE_PATH"), QStringLiteral(QUILLMAR_ENGINE));
    // The probe whose lookups of the stalled name never end (the tests').
    env.insert(QStringLiteral("QUILLMAR_PROBE_PATH"), QStringLiteral(QUILLMAR_PROBE));
    return env;
}

int Parent(int argc, char **argv)
{
    QCoreApplication core(argc, argv);
    const int runs = qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS")
                         : 5;
    const QString self = QCoreApplication::applicationFilePath();
    TLoopbackHttpServer peers(&Route);
    const QString healthy = QString::fromLatin1(peers.Url("/generate_204"));
    struct TCase
    {
        const char *name = "";
        QString url;
        QList<double> splash, mainAfterHandOver, handOver, stallStartup, stallShow, startupStallAt, showStallAt,
            verdictAt;
        int failed = 0;
    };
    const auto makeCase = [](const char *name, const QString &url) {
        TCase c;
        c.name = name;
        c.url = url;
        return c;
    };
    QList<TCase> cases{
        makeCase("HTTP peer that never answers", QString::fromLatin1(peers.Url("/silent"))),
        makeCase("name server that never answers",
                 QStringLiteral("http://%1:%2/generate_204").arg(QLatin1String(StalledHost)).arg(peers.Port())),
        makeCase("redirect chain, each hop 0.9 s late", QString::fromLatin1(peers.Url("/slowhop/6"))),
    };
    QList<double> healthySplash;
    for (int i = 0; i < runs; ++i) {
        std::fprintf(stderr, "run %d of %d\n", i + 1, runs);
        const TRun anchor = RunChild(self, {QStringLiteral("--child=splash")}, Environment(healthy));
        if (anchor.Has("splash"))
            healthySplash << anchor.Ms("splash");
        for (TCase &c : cases) {
            const TRun r = RunChild(self, {QStringLiteral("--child=app")}, Environment(c.url));
            if (!r.Has("splash") || !r.Has("handover") || !r.Has("main") || !r.Has("stall_show")) {
                ++c.failed;
                continue;
            }
            c.splash << r.Ms("splash");
            c.handOver << r.Ms("handover");
            c.mainAfterHandOver << r.Between("handover", "main");
            c.stallStartup << r.values.value("stall_startup") / 1e6;
            c.stallShow << r.values.value("stall_show") / 1e6;
            c.startupStallAt << r.Ms("stall_startup_end");
            c.showStallAt << r.Between("handover", "stall_show_end");
            c.verdictAt << r.Between("handover", "verdict");
        }
    }
    using Measure::Median;
    using Measure::Percentile;
    const double anchor = Median(healthySplash);
    double worstSplash = 0, worstMain = 0, worstStall = 0;
    int failed = 0;
    std::printf("machine: %s\n", qPrintable(Measure::Machine()));
    std::printf("runs: %d of each, medians (max); times from the exec of each process\n", runs);
    std::printf("healthy network (204 at once): splash first frame %.1f ms (max %.1f)\n", anchor,
                Percentile(healthySplash, 1.0));
    for (const TCase &c : cases) {
        const double splash = Median(c.splash);
        std::printf("%s:\n", c.name);
        std::printf("  splash first frame %.1f ms (max %.1f): %.2fx the healthy start\n", splash,
                    Percentile(c.splash, 1.0), anchor > 0 ? splash / anchor : 0.0);
        std::printf("  hand-over at %.0f ms; main window first frame +%.1f ms after it (max %.1f)\n",
                    Median(c.handOver), Median(c.mainAfterHandOver), Percentile(c.mainAfterHandOver, 1.0));
        std::printf("  longest UI-thread stall: start-up %.1f ms (max %.1f), first show %.1f ms (max %.1f)\n",
                    Median(c.stallStartup), Percentile(c.stallStartup, 1.0), Median(c.stallShow),
                    Percentile(c.stallShow, 1.0));
        std::printf("  where: the start-up one ended at %.0f ms; the first show's +%.0f ms after the hand-over "
                    "(its verdict +%.0f ms)\n",
                    Median(c.startupStallAt), Median(c.showStallAt), Median(c.verdictAt));
        if (c.failed)
            std::printf("  %d RUNS GAVE NO FIGURES\n", c.failed);
        worstSplash = std::max(worstSplash, anchor > 0 ? splash / anchor : 0.0);
        worstMain = std::max(worstMain, Median(c.mainAfterHandOver));
        worstStall = std::max({worstStall, Median(c.stallStartup), Median(c.stallShow)});
        failed += c.failed;
    }
    std::printf("splash first frame: worst %.2fx the healthy start   target <= 1.2x\n", worstSplash);
    std::printf("main window first frame: worst +%.1f ms after the hand-over   target <= 100 ms\n", worstMain);
    std::printf("longest UI-thread stall: worst %.1f ms   target <= 50 ms\n", worstStall);
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--child=app") == 0)
            return ChildApp(argc, argv, false);
        if (qstrcmp(argv[i], "--child=splash") == 0)
            return ChildApp(argc, argv, true);
    }
    return Parent(argc, argv);
}
