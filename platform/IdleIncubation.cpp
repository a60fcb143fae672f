#include "platform/IdleIncubation.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/FreeMemory.h"

#include <QTimerEvent>

void TIdleIncubation::incubatingObjectCountChanged(int count)
{
    if (count == 0) {
        FTimer.stop();
        // Building leaves much freed behind; the pages built, it is handed back.
        ReturnFreedMemory();
        return;
    }
    if (FTimer.isActive() || FWaitingForFrame)
        return;
    FWaitingForFrame = true;
    AfterMainFormFrame(this, [this] {
        FWaitingForFrame = false;
        if (incubatingObjectCount() > 0)
            FTimer.start(0, this);
    });
}

void TIdleIncubation::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != FTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Whatever is built from here on may draw text.
    if (Application)
        Application->PrepareLaterWindows();
    incubateFor(SliceMs);
    if (incubatingObjectCount() == 0)
        FTimer.stop();
}
