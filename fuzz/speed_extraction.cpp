// The speed-result extraction against a plain reference: every field found
// by a direct scan instead of the one fused pass, each figure's unit as the
// first unit element after it, the completion marks by a walk over every tag,
// and the upload estimate worked out as D x 25 / 1000 in decimal digits
// instead of D / 40; the text fields have their character references decoded
// (the decoder has a target of its own) and each lone surrogate replaced by
// U+FFFD. Any difference is a finding.
//
// The input is UTF-8; encoded surrogates (ED A0..BF xx) become lone UTF-16
// surrogates, which a page's script can put into its document.
#include "FuzzCheck.h"
#include "tests/tools/CompletionMarkReference.h"
#include "speedtest/HtmlEntities.h"
#include "speedtest/SpeedTestData.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool AllDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

enum class TValue { Digits, Figure, Text, TextOrEmpty };

bool Accepts(TValue kind, QStringView value)
{
    switch (kind) {
    case TValue::Digits:
        return AllDigits(value);
    case TValue::Figure: {
        const qsizetype dot = value.indexOf(QLatin1Char('.'));
        const qsizetype comma = value.indexOf(QLatin1Char(','));
        if (dot >= 0 && comma >= 0)
            return false;
        const qsizetype separator = dot >= 0 ? dot : comma;
        return separator < 0 ? AllDigits(value)
                             : AllDigits(value.first(separator)) && AllDigits(value.sliced(separator + 1));
    }
    case TValue::Text:
        return !value.isEmpty();
    case TValue::TextOrEmpty:
        return true;
    }
    return false;
}

// The value after the leftmost `id="<id>">` at or after `from` whose text up
// to the next "<" is of the kind; `end` gets the position after that "<".
std::optional<QString> Scan(const QString &text, const char *id, TValue kind, qsizetype from = 0,
                            qsizetype *end = nullptr)
{
    const QString prefix = QStringLiteral("id=\"%1\">").arg(QLatin1String(id));
    for (qsizetype at = text.indexOf(prefix, from); at >= 0; at = text.indexOf(prefix, at + 1)) {
        const qsizetype start = at + prefix.size();
        const qsizetype close = text.indexOf(QLatin1Char('<'), start);
        if (close < 0)
            return std::nullopt;
        const QString value = text.mid(start, close - start);
        if (Accepts(kind, value)) {
            if (end)
                *end = close + 1;
            return value;
        }
    }
    return std::nullopt;
}

QString Field(const QString &text, const char *id, TValue kind, qsizetype *end = nullptr)
{
    return Scan(text, id, kind, 0, end).value_or(QStringLiteral("Unknown"));
}

// The unit element's text after a figure: a known unit, or Mbps.
QString Unit(const QString &text, const char *id, qsizetype figureEnd)
{
    if (figureEnd < 0)
        return QString();
    const QString printed = Scan(text, id, TValue::TextOrEmpty, figureEnd).value_or(QString()).trimmed();
    for (const char *known : {"Bps", "Kbps", "Mbps", "Gbps"})
        if (printed == QLatin1String(known))
            return printed;
    return QStringLiteral("Mbps");
}

// D x 25 / 1000 rounded half to even, D the download in Mbps as decimal
// digits; 0 for no figure or beyond the signed 32-bit range.
QString Estimate(const QString &figure, const QString &unit)
{
    if (!Accepts(TValue::Figure, figure))
        return QStringLiteral("0");
    QString digits = figure;
    qsizetype point = digits.indexOf(QRegularExpression(QStringLiteral("[.,]")));
    if (point < 0)
        point = digits.size();
    else
        digits.remove(point, 1);
    // The position of the decimal point, in Mbps.
    point += unit == QLatin1String("Gbps") ? 3 : unit == QLatin1String("Kbps") ? -3 : unit == QLatin1String("Bps") ? -6 : 0;
    while (point > digits.size())
        digits += QLatin1Char('0');
    while (point < 0) {
        digits.prepend(QLatin1Char('0'));
        ++point;
    }
    const QString whole = digits.first(point);
    const QString fraction = digits.sliced(point);
    bool fits = false;
    const qint64 wholeValue = whole.isEmpty() ? 0 : whole.toLongLong(&fits);
    if (!whole.isEmpty() && (!fits || wholeValue > 2147483647))
        return QStringLiteral("0");
    if (wholeValue == 2147483647 && fraction.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return QStringLiteral("0");
    // Mbps x 25 as digits, then split at 3 + the fraction's digits.
    QString product;
    int carry = 0;
    const QString all = whole + fraction;
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const int value = (all[i].unicode() - u'0') * 25 + carry;
        product.prepend(QChar(u'0' + value % 10));
        carry = value / 10;
    }
    for (; carry > 0; carry /= 10)
        product.prepend(QChar(u'0' + carry % 10));
    const qsizetype scale = 3 + fraction.size();
    while (product.size() <= scale)
        product.prepend(QLatin1Char('0'));
    const qint64 quotient = product.first(product.size() - scale).toLongLong();
    const QString remainder = product.sliced(product.size() - scale);
    const QString half = QStringLiteral("5") + QString(scale - 1, QLatin1Char('0'));
    const int order = remainder.compare(half); // same length, digits: compares as numbers
    const bool up = order > 0 || (order == 0 && quotient % 2 != 0);
    return QString::number(quotient + (up ? 1 : 0));
}

// What the screen gets of a text field: references decoded, then every lone
// surrogate as U+FFFD (toUcs4 replaces each by one; the decoder never
// produces or consumes one, so the order does not matter).
QString Shown(const std::optional<QString> &value)
{
    if (!value)
        return QStringLiteral("Unknown");
    const QList<uint> ucs4 = DecodeHtmlEntities(*value).toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(ucs4.constData()), ucs4.size());
}

TSpeedTestData Reference(const QString &text)
{
    TSpeedTestData data;
    qsizetype uploadEnd = -1, downloadEnd = -1;
    data.UploadValue = Field(text, "upload-value", TValue::Figure, &uploadEnd);
    data.DownloadValue = Field(text, "speed-value", TValue::Figure, &downloadEnd);
    data.Latency = Field(text, "bufferbloat-value", TValue::Digits);
    data.Provider = Shown(Scan(text, "user-isp", TValue::TextOrEmpty));
    data.UserIP = Shown(Scan(text, "user-ip", TValue::Text));
    data.UserLocation = Shown(Scan(text, "user-location", TValue::Text));
    data.ServerLocations = Shown(Scan(text, "server-locations", TValue::Text));
    data.UnloadedLatency = Field(text, "latency-value", TValue::Digits);
    data.DownloadUnit = Unit(text, "speed-units", downloadEnd);
    data.UploadUnit = Unit(text, "upload-units", uploadEnd);
    if (data.UploadValue == QLatin1String("0")) {
        data.UploadValue = Estimate(data.DownloadValue, data.DownloadUnit);
        data.UploadUnit = QStringLiteral("Mbps");
        data.UploadEstimated = true;
    }
    const CompletionMarkReference::TMarks marks = CompletionMarkReference::Read(text);
    data.DownloadFinal = marks.Download;
    data.UploadFinal = marks.Upload;
    return data;
}

QString Describe(const TSpeedTestData &got, const TSpeedTestData &expected)
{
    QString out;
    auto field = [&](const char *name, const QString &a, const QString &b) {
        if (a != b)
            out += QStringLiteral("  %1: %2, reference %3\n").arg(QLatin1String(name), Fuzz::Show(a), Fuzz::Show(b));
    };
    field("UploadValue", got.UploadValue, expected.UploadValue);
    field("DownloadValue", got.DownloadValue, expected.DownloadValue);
    field("Latency", got.Latency, expected.Latency);
    field("Provider", got.Provider, expected.Provider);
    field("UserIP", got.UserIP, expected.UserIP);
    field("UserLocation", got.UserLocation, expected.UserLocation);
    field("ServerLocations", got.ServerLocations, expected.ServerLocations);
    field("UnloadedLatency", got.UnloadedLatency, expected.UnloadedLatency);
    field("DownloadUnit", got.DownloadUnit, expected.DownloadUnit);
    field("UploadUnit", got.UploadUnit, expected.UploadUnit);
    const auto flag = [&](const char *name, bool a, bool b) {
        if (a != b)
            out += QStringLiteral("  %1: %2, reference %3\n").arg(QLatin1String(name)).arg(a).arg(b);
    };
    flag("UploadEstimated", got.UploadEstimated, expected.UploadEstimated);
    flag("DownloadFinal", got.DownloadFinal, expected.DownloadFinal);
    flag("UploadFinal", got.UploadFinal, expected.UploadFinal);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page =
        Fuzz::DecodeWithLoneSurrogates(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const TSpeedTestData got = ExtractSpeedTestDataFrom(page);
    const TSpeedTestData expected = Reference(page);
    FUZZ_REQUIRE(got == expected, Describe(got, expected));
    return 0;
}
