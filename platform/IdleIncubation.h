#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QQmlIncubationController>

// Builds what QML creates in the background (a form built ahead, a Loader
// set to asynchronous) a short slice at a time between the UI thread's other
// work: frames keep coming while it builds. Without a controller the engine
// would build such objects in one go. Nothing is built ahead of the main
// form's first frame.
class TIdleIncubation : public QObject, public QQmlIncubationController
{
public:
    // Longest stretch of building between two turns of the event loop.
    static constexpr int SliceMs = 4;

    explicit TIdleIncubation(QObject *parent = nullptr) : QObject(parent) {}

protected:
    void incubatingObjectCountChanged(int count) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer FTimer;
    bool FWaitingForFrame = false;
};
