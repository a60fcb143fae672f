/*
 * Tracks the keyboard flag by filtering every event the application delivers: each TInputMode
 * installs itself on the application when constructed, key and pointer presses set or clear the
 * flag, and keyboardChanged fires only on a real change.
 */
#include "platform/InputMode.h"

#include <QCoreApplication>
#include <QEvent>

TInputMode::TInputMode(QObject *parent) : QObject(parent)
{
    // Sees every window's input before the window does, and lets it through.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool TInputMode::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        SetKeyboard(true);
        break;
    // Only presses count, not moves or releases, so hovering the mouse leaves keyboard mode on.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        SetKeyboard(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TInputMode::SetKeyboard(bool keyboard)
{
    if (FKeyboard == keyboard)
        return;
    FKeyboard = keyboard;
    Q_EMIT keyboardChanged();
}
