#include "speedtest/Replay.h"

#include <cmath>

namespace {
double g_timeScale = 1.0;
}

double Replay::TimeScale()
{
    return g_timeScale;
}

void Replay::SetTimeScale(double factor)
{
    g_timeScale = factor > 0 ? factor : 1.0;
}

double Replay::CountUpDuration()
{
    return CountUpSeconds * g_timeScale;
}

int Replay::PauseMs()
{
    return int(std::lround(PauseSeconds * 1000.0 * g_timeScale));
}

float Replay::StopValueFor(const QString &figure)
{
    bool isNumber = false;
    const int value = figure.toInt(&isNumber, 10);
    if (!isNumber)
        return 0;
    // Worked out wide: the largest figure plus one must not wrap round.
    return float(qint64(value) + 1);
}

QString Replay::CounterText(float value)
{
    return QString::number(qint64(std::trunc(double(value))));
}
