#include "platform/IdleIncubation.h"

#include <QTimerEvent>

void TIdleIncubation::incubatingObjectCountChanged(int count)
{
    if (count > 0 && !FTimer.isActive())
        FTimer.start(0, this);
    else if (count == 0)
        FTimer.stop();
}

void TIdleIncubation::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != FTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    incubateFor(SliceMs);
    if (incubatingObjectCount() == 0)
        FTimer.stop();
}
