#pragma once

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// A float animation on the UI thread. It produces a current value per frame
// and calls OnProcess with it, then OnFinish once at the end. It may also
// drive one property of a target object (an item's "height" or "opacity",
// say), applied on every frame including the first.
//
// With AutoReverse the value runs the curve forwards (start to stop) in one
// Duration and then the same curve backwards (stop to start) in a second one,
// and only then finishes. Start() may be called again from OnFinish to run a
// new pass.
//
// Frames come from a precise timer at about 60 per second and the value
// follows the monotonic clock, not the scene graph's frame count: where the
// display has no vertical sync (a virtual X server) Qt Quick's own animation
// clock runs ahead of real time, and a message or a count-up would end early.
class TFloatAnimation : public QObject
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TFloatAnimation *Sender)>;

    explicit TFloatAnimation(QObject *parent = nullptr);
    ~TFloatAnimation() override;

    float StartValue() const { return FStartValue; }
    void SetStartValue(float value) { FStartValue = value; }
    float StopValue() const { return FStopValue; }
    void SetStopValue(float value) { FStopValue = value; }
    // One pass, in seconds.
    double Duration() const { return FDuration; }
    void SetDuration(double seconds) { FDuration = seconds; }
    bool AutoReverse() const { return FAutoReverse; }
    void SetAutoReverse(bool on) { FAutoReverse = on; }
    const QEasingCurve &Easing() const { return FEasing; }
    void SetEasing(const QEasingCurve &curve) { FEasing = curve; }

    // The property driven on every frame; none by default.
    void SetTarget(QObject *target, const QByteArray &propertyName);
    QObject *Target() const { return FTarget; }

    // An object the owner ties to this animation; not used by the animation.
    QObject *TagObject() const { return FTagObject; }
    void SetTagObject(QObject *tag) { FTagObject = tag; }

    // Starts a pass from the beginning (restarts a running one). The start
    // value is applied at once.
    void Start();
    // Stops where it is, silently: no further frame and no OnFinish.
    void Stop();
    bool Running() const;
    float CurrentValue() const { return FCurrentValue; }

    // The eased value at `elapsed` of a pass, for a curve over `duration`.
    static float ValueAt(float startValue, float stopValue, const QEasingCurve &curve, double elapsed, double duration,
                         bool autoReverse);

    TNotifyEvent OnProcess;
    TNotifyEvent OnFinish;

    static constexpr int FrameIntervalMs = 16;

Q_SIGNALS:
    void processed(float value);
    void finished();

private:
    void Tick();
    void Frame(qint64 msec);
    void Finish();

    QTimer FTimer;
    QElapsedTimer FClock;
    bool FRunning = false;
    float FStartValue = 0;
    float FStopValue = 0;
    double FDuration = 0.2;
    bool FAutoReverse = false;
    QEasingCurve FEasing{QEasingCurve::Linear};
    QPointer<QObject> FTarget;
    QByteArray FPropertyName;
    QPointer<QObject> FTagObject;
    float FCurrentValue = 0;
    int FPassMs = 0;
    quint64 FPass = 0;
};
