#pragma once
// The program's side of the start-up benchmarks: its children report "name
// <ns>" lines (monotonic clock) that ChildRun.h reads back.

#include "Measure.h"

#include "platform/Application.h"
#include "views/Main.View.h"
#include "views/Splash.view.h"

#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace Probe {

inline void Report(const char *what, qint64 value)
{
    std::printf("%s %lld\n", what, static_cast<long long>(value));
    std::fflush(stdout);
}

// "splash" at the splash's first frame; with endThere the program then ends.
inline void ReportSplashFrame(TApplication &app, bool endThere)
{
    auto seen = std::make_shared<bool>(false);
    // Stamped where the frame is reported, on whichever thread that is.
    QObject::connect(
        FormSplash->Window(), &QQuickWindow::frameSwapped, FormSplash,
        [&app, seen, endThere] {
            if (*seen)
                return;
            *seen = true;
            Report("splash", Measure::NowNs());
            if (endThere)
                QMetaObject::invokeMethod(
                    &app, [&app] { app.Terminate(); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

// "main" at the main window's first frame, then `then` on the UI thread.
// Asking for the main window would finish building it at once, so this
// waits until it exists by itself.
inline void ReportMainFrame(TApplication &app, const std::function<void()> &then)
{
    auto *poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [&app, poll, then] {
        if (!FormMain || !FormMain->WindowReady())
            return;
        poll->deleteLater();
        poll->stop();
        auto seen = std::make_shared<bool>(false);
        QObject::connect(
            FormMain->Window(), &QQuickWindow::frameSwapped, FormMain,
            [&app, seen, then] {
                if (*seen)
                    return;
                *seen = true;
                Report("main", Measure::NowNs());
                QMetaObject::invokeMethod(&app, then, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    });
    poll->start(1);
}

} // namespace Probe
