// Frame-time benchmark: the main window drawn on the CPU, as the program
// draws it, while the speed page replays its count-up and while the network
// page shows its gears, at the window's own size and maximised. Needs a
// display of at least 1920 x 1080:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/frame_bench
//
// A frame's time runs from the window's update request to its frame on
// screen (polish, sync, render, flush); the CPU figure is the whole
// process's over the same span, animations and command output included.
#include "Measure.h"

#include "app/Forms.h"
#include "network/Network.Settings.h"
#include "platform/Application.h"
#include "speedtest/SpeedTest.h"
#include "views/Main.View.h"

#include "tests/tools/WindowTest.h"
#include "tools/ProgramHarness.h"

#include <QApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace {

// The software renderer draws on the UI thread, where frames are recorded.
qint64 ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Records every frame of a window between Start() and Stop().
class TFrameRecorder : public QObject
{
public:
    explicit TFrameRecorder(QQuickWindow *window) : FWindow(window)
    {
        window->installEventFilter(this);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (!FRecording || FFrameStart == 0)
                    return;
                const qint64 now = Measure::NowNs();
                Frames << (now - FFrameStart) / 1e6;
                FrameCpu << (ThreadCpuNs() - FFrameCpuStart) / 1e6;
                FFrameStart = 0;
                ++Swaps;
            },
            Qt::DirectConnection);
    }
    void Start()
    {
        FRecording = true;
        FCpu = ProcessCpuSeconds();
        FWall = Measure::NowNs();
    }
    void Stop()
    {
        FRecording = false;
        CpuShare.append((ProcessCpuSeconds() - FCpu) / ((Measure::NowNs() - FWall) / 1e9));
        FramesPerSecond.append(Swaps / ((Measure::NowNs() - FWall) / 1e9));
        Swaps = 0;
    }

    QList<double> Frames;
    // The UI thread's own CPU time per frame: what drawing costs, whatever
    // else the machine runs meanwhile.
    QList<double> FrameCpu;
    QList<double> CpuShare;
    QList<double> FramesPerSecond;
    int Swaps = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (FRecording && watched == FWindow && event->type() == QEvent::UpdateRequest) {
            FFrameStart = Measure::NowNs();
            FFrameCpuStart = ThreadCpuNs();
        }
        return false;
    }

private:
    QQuickWindow *FWindow;
    bool FRecording = false;
    qint64 FFrameStart = 0;
    qint64 FFrameCpuStart = 0;
    double FCpu = 0;
    qint64 FWall = 0;
};

void Print(const char *what, const QSize &size, const TFrameRecorder &recorder)
{
    using Measure::Median;
    std::printf("%s, %dx%d: frame time median %.2f ms, p95 %.2f ms, max %.2f ms (%lld frames; UI-thread CPU per "
                "frame median %.2f ms, p95 %.2f ms); %.1f frames/s; CPU %.0f %% of one core   target p95 <= 16.7 ms\n",
                what, size.width(), size.height(), Median(recorder.Frames), Measure::Percentile(recorder.Frames, 0.95),
                Measure::Percentile(recorder.Frames, 1.0), static_cast<long long>(recorder.Frames.size()),
                Median(recorder.FrameCpu), Measure::Percentile(recorder.FrameCpu, 0.95),
                Median(recorder.FramesPerSecond), 100 * Median(recorder.CpuShare));
    std::fflush(stdout);
}

int Bench(TApplication &app, int passes)
{
    app.CreateForms();
    app.MainForm()->Show();
    if (!WaitFor([] { return FormMain && FormMain->Visible(); }, 60000)) {
        std::fprintf(stderr, "the main window never showed\n");
        return 1;
    }
    // The figures the count-up replays, as the browser would have stored them.
    TSpeedTest::FSpeedTestData = TSpeedTest::ExtractSpeedTestData(QString::fromUtf8(Fixture("measured.html")));
    // The offline start's message goes after seven seconds.
    Wait(8000);
    FormMain->FConexaoNet = true;
    // Ten seconds of a harmless command's output under the gears.
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntPingTest, QStringLiteral("ping -c 20 -i 0.5 127.0.0.1")}});
    const QSize screen = FormMain->Window()->screen()->size();
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("screen %dx%d, %d pass(es) per case, %d cores, load %.1f at the start\n", screen.width(),
                screen.height(), passes, QThread::idealThreadCount(), load[0]);
    if (screen.width() < 1920 || screen.height() < 1080)
        std::printf("the screen is smaller than 1920x1080: the maximised case is drawn at the screen's size\n");

    for (const TForm::TWindowState state : {TForm::TWindowState::wsNormal, TForm::TWindowState::wsMaximized}) {
        const QRect before = FormMain->Window()->geometry();
        FormMain->SetWindowState(state);
        Wait(1500);
        // Without a window manager (a bare Xvfb) the state changes but the
        // size does not: the window gets the screen's size as a window
        // manager would give it.
        if (state == TForm::TWindowState::wsMaximized && FormMain->Window()->geometry() == before)
            FormMain->Window()->setGeometry(FormMain->Window()->screen()->availableGeometry());
        Wait(1000);
        const QSize size = FormMain->Window()->size();
        TFrameRecorder countUp(FormMain->Window()), gears(FormMain->Window());
        for (int pass = 0; pass < passes; ++pass) {
            // Speed page: three seconds of start animation, then the count-up.
            FormMain->BtnTesteVelocidadeClick();
            Wait(1500);
            QMetaObject::invokeMethod(FormMain, "SkAniStartClick");
            Wait(3500);
            countUp.Start();
            Wait(10000);
            countUp.Stop();
            WaitFor([] { return FormMain->SkLblTitle() == QLatin1String("Teste de Velocidade"); }, 90000);

            // Network page: the click waits for the command while messages
            // keep flowing, so the recording is timed from inside that wait.
            FormMain->BtnOutrosTestesClick();
            Wait(1000);
            QTimer::singleShot(1500, FormMain, [&gears] { gears.Start(); });
            QTimer::singleShot(7500, FormMain, [&gears] { gears.Stop(); });
            QMetaObject::invokeMethod(FormMain, "BtnTestPingClick");
            WaitFor([&gears, pass] { return gears.CpuShare.size() > pass; }, 30000);
            WaitFor([] { return !FormMain->TimerProcessando.isActive(); }, 30000);
            FormMain->BtnHomeClick();
            Wait(1000);
        }
        Print("speed page count-up", size, countUp);
        Print("network page gears", size, gears);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QUILLMAR_ENGINE_PATH"))
        qputenv("QUILLMAR_ENGINE_PATH", QUILLMAR_ENGINE);
    if (qEnvironmentVariableIsEmpty("QUILLMAR_PROBE_PATH"))
        qputenv("QUILLMAR_PROBE_PATH", QUILLMAR_PROBE);
    return StartProgram(argc, argv, [](TApplication &app) {
        // Offline: the main window comes up at once and no engine starts.
        PointConnectivityOffline();
        const int passes = qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS") > 0
                               ? qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS")
                               : 3;
        const int exitCode = Bench(app, passes);
        app.Terminate();
        return exitCode;
    });
}
