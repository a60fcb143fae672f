#pragma once

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

// A float animation on the UI thread. It produces a current value per frame
// and calls OnProcess with it (and signals `processed`), then OnFinish once
// at the end (and signals `finished`). It drives nothing itself: in QML an
// item binds the property it animates to `currentValue`, which holds the
// start value from Start() on.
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
    QML_NAMED_ELEMENT(FloatAnimation)
    Q_PROPERTY(float startValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(float stopValue READ StopValue WRITE SetStopValue)
    // One pass, in seconds.
    Q_PROPERTY(double duration READ Duration WRITE SetDuration)
    Q_PROPERTY(bool autoReverse READ AutoReverse WRITE SetAutoReverse)
    Q_PROPERTY(TCurve curve READ Curve WRITE SetCurve)
    Q_PROPERTY(float currentValue READ CurrentValue NOTIFY processed)
    Q_PROPERTY(bool running READ Running NOTIFY runningChanged)

public:
    using TNotifyEvent = std::function<void(TFloatAnimation *Sender)>;

    // The curves offered to QML. ElasticInOut is Penner's elastic in-out
    // with period 0.45 of the duration and the whole change as amplitude
    // (the transient messages' curve).
    enum TCurve { Linear, ElasticInOut };
    Q_ENUM(TCurve)
    static QEasingCurve CurveOf(TCurve curve);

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
    TCurve Curve() const { return FCurve; }
    void SetCurve(TCurve curve);

    // Starts a pass from the beginning (restarts a running one). The start
    // value is the current value at once.
    Q_INVOKABLE void Start();
    // Stops where it is, silently: no further frame and no OnFinish.
    Q_INVOKABLE void Stop();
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
    void runningChanged();

private:
    void Tick();
    void Frame(qint64 msec);
    void Finish();
    void SetRunning(bool running);

    QTimer FTimer;
    QElapsedTimer FClock;
    bool FRunning = false;
    float FStartValue = 0;
    float FStopValue = 0;
    double FDuration = 0.2;
    bool FAutoReverse = false;
    QEasingCurve FEasing{QEasingCurve::Linear};
    TCurve FCurve = Linear;
    float FCurrentValue = 0;
    int FPassMs = 0;
    quint64 FPass = 0;
};
