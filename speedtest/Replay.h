#pragma once

#include <QString>

// The parts of the speed page's replay that need no window.
namespace Replay {

// One count-up pass, and the pause between the download and upload passes
// (both in seconds of animation time).
inline constexpr double CountUpSeconds = 13.0;
inline constexpr double PauseSeconds = 1.0;
// Test seam: the count-ups and the pause take this factor of their time
// (1 by default).
double TimeScale();
void SetTimeScale(double factor);
// One count-up pass in seconds, and the pause in milliseconds, as scaled.
double CountUpDuration();
int PauseMs();

// Opacity of the particle ring while a replay runs and at rest.
inline constexpr double RingOpacityPlaying = 0.8;
inline constexpr double RingOpacityResting = 0.2;

// Where a count-up for a stored figure ends: the figure, read as a signed
// 32-bit decimal integer, plus one. A figure that is no such number (the
// fallback "Unknown", say) counts nothing: 0.
float StopValueFor(const QString &figure);

// The counter's text for a current value: its whole part, cut toward zero.
QString CounterText(float value);

} // namespace Replay
