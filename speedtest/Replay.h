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

// Where a count-up for a stored figure ends: the figure (digits, maybe with
// a "." or "," and more digits), its whole part read as a signed 32-bit
// decimal integer, plus one. A figure that is no such number (the fallback
// "Unknown", say) counts nothing: 0.
float StopValueFor(const QString &figure);

// Decimal places the counter shows while counting to a figure: as many as the
// figure has, at most two.
int DecimalsOf(const QString &figure);

// The counter's text for a current value: cut toward zero to `decimals`
// places, with the decimal comma.
QString CounterText(float value, int decimals = 0);

// A result card's figure and unit label: the figure with the decimal comma
// and the unit in the cards' lower case ("kbps", "mbps"); a figure that is no
// number as stored, with no unit.
struct TCardFigure
{
    QString Text;
    QString Unit;
};
TCardFigure CardFigure(const QString &figure, const QString &unit);

} // namespace Replay
