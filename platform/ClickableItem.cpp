/*
 * Turns a press followed by a release inside the item into one clicked signal, with the left
 * button accepted only while acceptsClicks is set.
 */
#include "platform/ClickableItem.h"

#include <QMouseEvent>

ClickableItem::ClickableItem(QQuickItem *parent) : VisiblePaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void ClickableItem::setAcceptsClicks(bool accepts)
{
    if (m_acceptsClicks == accepts)
        return;
    m_acceptsClicks = accepts;
    // A press begun under the old setting cannot complete a click under the new one.
    m_pressed = false;
    setAcceptedMouseButtons(accepts ? Qt::LeftButton : Qt::NoButton);
    emit acceptsClicksChanged();
}

void ClickableItem::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    event->accept();
}

void ClickableItem::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    if (wasPressed && contains(event->position()))
        emit clicked();
}

// A lost grab cancels the press, so no later release emits clicked.
void ClickableItem::mouseUngrabEvent() { m_pressed = false; }
