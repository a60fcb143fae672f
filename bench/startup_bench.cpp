// Start-up benchmark: time from process start to the splash's first frame and
// to the main window shown (offline start), beside the same first-frame time
// for a bare Qt Quick window. Run without arguments; it starts itself as a
// child for every sample.
#include "app/Forms.h"
#include "config/Main.Settings.h"
#include "views/Splash.view.h"
#include "platform/Application.h"
#include "platform/Drawing.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Widgets.View.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QEventLoop>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTimer>
#include <QTextStream>

#include <algorithm>
#include <memory>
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
int ChildApp(int argc, char **argv, bool splashOnly)
{
    TGlobalCEFApp::SetProcessArguments(argc, argv);
    CreateGlobalCEFApp();
    if (!GlobalCEFApp->StartMainProcess())
        return 1;
    int code = 0;
    {
        Drawing::UseSoftwareDrawing();
        QApplication toolkit(argc, argv);
        TApplication app;
        RegisterForms(app);
        app.CreateForms();
        bool splashSeen = false;
        QObject::connect(FormSplash->Window(), &QQuickWindow::frameSwapped, [&] {
            if (!splashSeen) {
                splashSeen = true;
                Report("splash");
                if (splashOnly)
                    QMetaObject::invokeMethod(&app, [&app] { app.Terminate(); }, Qt::QueuedConnection);
            }
        });
        bool mainSeen = false;
        bool mainHooked = false;
        // Asking for the main window would finish building it at once, so
        // wait until it exists by itself.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (mainHooked || !FormMain || !FormMain->WindowReady())
                return;
            mainHooked = true;
            // frameSwapped may come from the render thread: hand the end to the UI thread.
            QObject::connect(FormMain->Window(), &QQuickWindow::frameSwapped, &app, [&] {
                if (!mainSeen) {
                    mainSeen = true;
                    Report("main");
                    app.Terminate();
                }
            }, Qt::QueuedConnection);
        });
        poll.start(1);
        app.MainForm()->Show();
        code = toolkit.exec();
    }
    DestroyGlobalCEFApp();
    return code;
}

// The reference: the smallest Qt Quick program, one QML window of the
// splash's size.
int ChildBare(int argc, char **argv)
{
    QGuiApplication toolkit(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 635; height: 396; color: \"white\" }", QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        return 1;
    bool seen = false;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, &toolkit, [&] {
        if (!seen) {
            seen = true;
            Report("splash");
            toolkit.quit();
        }
    }, Qt::QueuedConnection);
    window->show();
    return toolkit.exec();
}

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Answers the connectivity check with 204 and never answers anything else, so
// the splash stays up (the measurement page never loads).
class TOnlineStub : public QTcpServer
{
public:
    TOnlineStub() { listen(QHostAddress::LocalHost); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            const QByteArray request = socket->readAll();
            if (request.contains("/generate_204"))
                socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
    }
};

struct TSample
{
    QByteArray what;
    double ms;
};

QList<TSample> RunChild(const QString &mode, const QProcessEnvironment &env)
{
    QProcess child;
    // Every start begins with an empty cache folder, as the program's own runs
    // do, so the reference pays for the same cold shader caches.
    QTemporaryDir cache;
    QProcessEnvironment childEnv = env;
    childEnv.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    child.setProcessEnvironment(childEnv);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const qint64 start = NowNs();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    QList<TSample> samples;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            samples.append({parts[0], (parts[1].toLongLong() - start) / 1e6});
    }
    return samples;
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
    TOnlineStub online;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(online.serverPort());

    QProcessEnvironment offlineEnv = QProcessEnvironment::systemEnvironment();
    offlineEnv.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"), offline);
    QProcessEnvironment onlineEnv = QProcessEnvironment::systemEnvironment();
    onlineEnv.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"), base + QStringLiteral("/generate_204"));
    onlineEnv.insert(QStringLiteral("QUILLMAR_SPEEDTEST_URL"), base + QStringLiteral("/pt/"));

    QList<double> appSplash, appMain, bareSplash;
    for (int i = 0; i < runs; ++i) {
        for (const TSample &s : RunChild(QStringLiteral("--child=bare"), offlineEnv))
            bareSplash << s.ms;
        // The splash stays up while the page is awaited.
        for (const TSample &s : RunChild(QStringLiteral("--child=splash"), onlineEnv))
            appSplash << s.ms;
        // Offline, the main window follows at the first turn of the loop.
        for (const TSample &s : RunChild(QStringLiteral("--child=app"), offlineEnv)) {
            if (s.what == "main")
                appMain << s.ms;
        }
    }
    const double bare = Median(bareSplash), splash = Median(appSplash), main = Median(appMain);
    std::printf("runs: %d each (medians)\n", runs);
    std::printf("bare Qt Quick (QML) window, first frame: %8.1f ms\n", bare);
    std::printf("Quillmar splash, first frame:            %8.1f ms  (%.2fx the bare window; target 1.5x)\n", splash,
                bare > 0 ? splash / bare : 0.0);
    std::printf("Quillmar main window shown (offline):    %8.1f ms  (%.2fx the bare window)\n", main,
                bare > 0 ? main / bare : 0.0);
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
        if (qstrcmp(argv[i], "--child=bare") == 0)
            return ChildBare(argc, argv);
    }
    for (int i = 1; i < argc; ++i) {
        // The engine starts this same executable as its sub-process.
        if (qstrncmp(argv[i], "--type=", 7) == 0)
            return ChildApp(argc, argv, false);
    }
    return Parent(argc, argv);
}
