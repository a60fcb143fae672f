// Start-up benchmark: time from process start to the splash's first frame and
// to the main window shown (offline start), beside the same first-frame time
// for a bare Qt Quick window. Run without arguments; it starts itself as a
// child for every sample.
#include "app/Main.Settings.h"
#include "app/Splash.view.h"
#include "platform/Application.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Widgets.View.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

qint64 NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void Report(const char *what)
{
    std::printf("%s %lld\n", what, static_cast<long long>(NowNs()));
    std::fflush(stdout);
}

// The program's own start-up, step for step as app/main.cpp runs it.
int ChildApp(int argc, char **argv)
{
    TGlobalCEFApp::SetProcessArguments(argc, argv);
    CreateGlobalCEFApp();
    if (!GlobalCEFApp->StartMainProcess())
        return 1;
    int code = 0;
    {
        QApplication toolkit(argc, argv);
        TApplication app;
        app.CreateForm(FormSplash);
        app.CreateForm(FormBrowser);
        app.CreateForm(FormMain);
        app.CreateForm(FormWidgets);
        app.CreateForms();
        bool splashSeen = false;
        QObject::connect(FormSplash->Window(), &QQuickWindow::frameSwapped, [&] {
            if (!splashSeen) {
                splashSeen = true;
                Report("splash");
            }
        });
        bool mainSeen = false;
        // frameSwapped may come from the render thread: hand the end to the UI thread.
        QObject::connect(FormMain->Window(), &QQuickWindow::frameSwapped, &app, [&] {
            if (!mainSeen) {
                mainSeen = true;
                Report("main");
                app.Terminate();
            }
        }, Qt::QueuedConnection);
        app.MainForm()->Show();
        code = toolkit.exec();
    }
    DestroyGlobalCEFApp();
    return code;
}

int ChildBare(int argc, char **argv)
{
    QGuiApplication toolkit(argc, argv);
    QQuickWindow window;
    window.resize(635, 396);
    window.setColor(Qt::white);
    bool seen = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &toolkit, [&] {
        if (!seen) {
            seen = true;
            Report("splash");
            toolkit.quit();
        }
    }, Qt::QueuedConnection);
    window.show();
    return toolkit.exec();
}

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

int Parent(int argc, char **argv)
{
    QCoreApplication core(argc, argv);
    const int runs = qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS")
                         : 10;
    // Offline start: nothing listens on this port.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const QString offline = QStringLiteral("http://127.0.0.1:%1/generate_204").arg(probe.serverPort());
    probe.close();

    QList<double> appSplash, appMain, bareSplash;
    for (int i = 0; i < runs * 2; ++i) {
        const bool bare = i % 2;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"), offline);
        child.setProcessEnvironment(env);
        const qint64 start = NowNs();
        child.start(QCoreApplication::applicationFilePath(),
                    {bare ? QStringLiteral("--child=bare") : QStringLiteral("--child=app")});
        if (!child.waitForFinished(60000)) {
            std::fprintf(stderr, "child did not finish\n");
            return 1;
        }
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2)
                continue;
            const double ms = (parts[1].toLongLong() - start) / 1e6;
            if (bare && parts[0] == "splash")
                bareSplash << ms;
            else if (!bare && parts[0] == "splash")
                appSplash << ms;
            else if (!bare && parts[0] == "main")
                appMain << ms;
        }
    }
    const double bare = Median(bareSplash), splash = Median(appSplash), main = Median(appMain);
    std::printf("runs: %d each (medians)\n", runs);
    std::printf("bare Qt Quick window, first frame:   %8.1f ms\n", bare);
    std::printf("Quillmar splash, first frame:        %8.1f ms  (%.2fx the bare window; target 1.5x)\n", splash,
                bare > 0 ? splash / bare : 0.0);
    std::printf("Quillmar main window shown (offline): %7.1f ms\n", main);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--child=app") == 0)
            return ChildApp(argc, argv);
        if (qstrcmp(argv[i], "--child=bare") == 0)
            return ChildBare(argc, argv);
    }
    for (int i = 1; i < argc; ++i) {
        // The engine starts this same executable as its sub-process.
        if (qstrncmp(argv[i], "--type=", 7) == 0)
            return ChildApp(argc, argv);
    }
    return Parent(argc, argv);
}
