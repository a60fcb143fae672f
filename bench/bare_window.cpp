// The start-up benchmark's anchor: the smallest Qt Quick program, one QML
// window of the splash's size. It links neither the browser engine nor the
// program's library, so it shows what the toolkit alone costs.
//
//   bare_window [--hold MS]
//
// Prints "entry <ns>" (monotonic clock) first thing in main() and "frame <ns>"
// at its first frame; with --hold it stays up MS longer and prints
// "memory <RSS kB> <PSS kB>" before it ends.
#include "Measure.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    std::printf("entry %lld\n", static_cast<long long>(Measure::NowNs()));
    std::fflush(stdout);
    QGuiApplication toolkit(argc, argv);
    int holdMs = 0;
    const QStringList args = QGuiApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--hold")); at >= 0)
        holdMs = args.value(at + 1).toInt();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 635; height: 396; color: \"white\" }", QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        return 1;
    bool seen = false;
    // Stamped where the frame is reported, on whichever thread that is.
    QObject::connect(
        window.get(), &QQuickWindow::frameSwapped, window.get(),
        [&] {
            if (seen)
                return;
            seen = true;
            std::printf("frame %lld\n", static_cast<long long>(Measure::NowNs()));
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                &toolkit,
                [holdMs] {
                    QTimer::singleShot(holdMs, [] {
                        std::printf("memory %lld %lld\n", static_cast<long long>(Measure::RssKb(getpid())),
                                    static_cast<long long>(Measure::PssKb({getpid()})));
                        std::fflush(stdout);
                        QCoreApplication::quit();
                    });
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    window->show();
    return toolkit.exec();
}
