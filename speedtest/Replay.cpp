#include "speedtest/Replay.h"

#include <algorithm>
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

namespace {

// The figure's whole part and the decimals after its separator; false when
// it is no figure.
bool SplitFigure(const QString &figure, QStringView &whole, QStringView &fraction)
{
    const qsizetype separator = std::max(figure.indexOf(u'.'), figure.indexOf(u','));
    whole = separator < 0 ? QStringView(figure) : QStringView(figure).first(separator);
    fraction = separator < 0 ? QStringView() : QStringView(figure).sliced(separator + 1);
    const auto digits = [](QStringView text) {
        return !text.isEmpty() &&
               std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    return digits(whole) && (separator < 0 || digits(fraction));
}

} // namespace

float Replay::StopValueFor(const QString &figure)
{
    QStringView whole, fraction;
    if (!SplitFigure(figure, whole, fraction))
        return 0;
    bool isNumber = false;
    const int value = whole.toInt(&isNumber, 10);
    if (!isNumber)
        return 0;
    // Worked out wide: the largest figure plus one must not wrap round.
    const double below = fraction.isEmpty() ? 0.0 : (QStringLiteral("0.") + fraction.toString()).toDouble();
    return float(double(qint64(value) + 1) + below);
}

int Replay::DecimalsOf(const QString &figure)
{
    QStringView whole, fraction;
    if (!SplitFigure(figure, whole, fraction))
        return 0;
    return int(std::min<qsizetype>(fraction.size(), 2));
}

QString Replay::CounterText(float value, int decimals)
{
    if (decimals <= 0)
        return QString::number(qint64(std::trunc(double(value))));
    // A stop value such as 8.3 is a hair below it in single precision: the
    // cut allows for that.
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::trunc(double(value) * scale + (value < 0 ? -1e-3 : 1e-3)) / scale;
    return QString::number(scaled, 'f', decimals).replace(u'.', u',');
}

Replay::TCardFigure Replay::CardFigure(const QString &figure, const QString &unit)
{
    QStringView whole, fraction;
    if (!SplitFigure(figure, whole, fraction))
        return {figure, QString()};
    return {QString(figure).replace(u'.', u','), unit.isEmpty() ? QStringLiteral("mbps") : unit.toLower()};
}
