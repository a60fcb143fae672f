/*
 * Moves a float from start to stop on a 16 ms timer, timing each frame by a monotonic clock rather
 * than by tick count. Start resets the clock and paints frame 0. Each Tick computes the value
 * through ValueAt, then runs OnProcess and processed, and the tick that reaches the pass's end
 * calls Finish. Frame and Finish check that the object survived each callback, and Tick compares
 * pass numbers to notice a restart.
 */
#include "platform/FloatAnimation.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

TFloatAnimation::TFloatAnimation(QObject *parent) : QObject(parent)
{
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(FrameIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, &TFloatAnimation::Tick);
}

// Going away mid-pass: no last frame, no finish.
TFloatAnimation::~TFloatAnimation() = default;

QEasingCurve TFloatAnimation::CurveOf(TCurve curve)
{
    if (curve == ElasticInOut) {
        QEasingCurve elastic(QEasingCurve::InOutElastic);
        elastic.setAmplitude(1.0);
        elastic.setPeriod(0.45);
        return elastic;
    }
    return QEasingCurve(QEasingCurve::Linear);
}

void TFloatAnimation::SetCurve(TCurve curve)
{
    FCurve = curve;
    FEasing = CurveOf(curve);
}

void TFloatAnimation::SetRunning(bool running)
{
    if (FRunning == running)
        return;
    FRunning = running;
    Q_EMIT runningChanged();
}

float TFloatAnimation::ValueAt(float startValue, float stopValue, const QEasingCurve &curve, double elapsed,
                               double duration, bool autoReverse)
{
    // With no duration the end comes at once: the start value when auto-reversing, since that pass
    // ends where it began.
    if (duration <= 0)
        return autoReverse ? startValue : stopValue;
    const double total = autoReverse ? 2 * duration : duration;
    elapsed = std::clamp(elapsed, 0.0, total);
    // Normalised time of the curve: forwards, then (auto-reverse) backwards.
    const double t = elapsed <= duration ? elapsed / duration : (total - elapsed) / duration;
    if (t <= 0)
        return startValue;
    if (t >= 1)
        return stopValue;
    return float(startValue + (double(stopValue) - startValue) * curve.valueForProgress(t));
}

void TFloatAnimation::Start()
{
    // A pass of at least one millisecond: it ends on a later tick, never
    // inside Start().
    FPassMs = std::max(1, int(std::lround(FDuration * 1000.0)));
    ++FPass;
    FClock.start();
    FTimer.start();
    SetRunning(true);
    // The start value is on screen before anything else is painted.
    Frame(0);
}

void TFloatAnimation::Stop()
{
    FTimer.stop();
    SetRunning(false);
}

bool TFloatAnimation::Running() const
{
    return FRunning;
}

void TFloatAnimation::Tick()
{
    if (!FRunning)
        return;
    const qint64 total = FAutoReverse ? 2 * qint64(FPassMs) : FPassMs;
    // Clamped so the last frame lands exactly on the end value.
    const qint64 elapsed = std::min(FClock.elapsed(), total);
    const QPointer<TFloatAnimation> alive(this);
    const quint64 pass = FPass;
    Frame(elapsed);
    // A frame handler may have stopped, restarted or freed the animation.
    if (!alive || !FRunning || FPass != pass || elapsed < total)
        return;
    Finish();
}

void TFloatAnimation::Frame(qint64 msec)
{
    FCurrentValue = ValueAt(FStartValue, FStopValue, FEasing, msec / 1000.0, FPassMs / 1000.0, FAutoReverse);
    const QPointer<TFloatAnimation> alive(this);
    if (OnProcess)
        OnProcess(this);
    if (alive)
        Q_EMIT processed(FCurrentValue);
}

void TFloatAnimation::Finish()
{
    // Stopping first lets a Start called from OnFinish leave the animation running.
    Stop();
    const QPointer<TFloatAnimation> alive(this);
    if (OnFinish)
        OnFinish(this);
    if (alive)
        Q_EMIT finished();
}
