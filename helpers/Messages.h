#pragma once

#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;
class TFloatAnimation;

// The controls of one transient message (a discreet bar, or a toast's layer
// with its bar) and its animations. It lives as a child of the message's root
// item, so it goes with it. Each message takes only itself away: overlapping
// messages never end one another.
class TTransientMessage : public QObject
{
    Q_OBJECT
public:
    // root: what is released at the end; bar: what is hidden at once.
    TTransientMessage(QQuickItem *root, QQuickItem *bar);

    QQuickItem *Root() const { return FRoot; }
    QQuickItem *Bar() const { return FBar; }
    bool Ended() const { return FEnded; }

    // A float animation on the bar, with the elastic in-out easing of every
    // message; tied to this message.
    TFloatAnimation *AddAnimation(const QByteArray &property, float startValue, float stopValue, double seconds);

    // Hides the bar, stops every animation of the message at once (none of
    // them ticks again) and releases the root once the current notification
    // has returned. Only the first call does anything.
    void End();

    // The message an animation belongs to, if any.
    static TTransientMessage *Of(QObject *animation);

    // The elastic in-out curve of the messages: period 0.45 of the duration,
    // amplitude the whole change.
    static QEasingCurve Easing();

    // The QML files the messages are built from.
    static const char *DiscreetMessageQml;
    static const char *ToastQml;

private:
    QPointer<QQuickItem> FRoot;
    QPointer<QQuickItem> FBar;
    QList<QPointer<TFloatAnimation>> FAnimations;
    bool FEnded = false;
};
