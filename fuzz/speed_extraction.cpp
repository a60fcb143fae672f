// The speed-result extraction against a plain reference: the same seven
// fields found by a direct scan instead of the regular expressions, and the
// upload estimate computed in floating point (D x 0.025, rounded half to
// even) instead of in integers; the text fields have their character
// references decoded (the decoder has a target of its own) and each lone
// surrogate replaced by U+FFFD. Any difference is a finding.
//
// The input is UTF-8; encoded surrogates (ED A0..BF xx) become lone UTF-16
// surrogates, which a page's script can put into its document.
#include "FuzzCheck.h"
#include "speedtest/HtmlEntities.h"
#include "speedtest/SpeedTestData.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value after the leftmost `id="<id>">` that is followed by a run of
// allowed characters and then "<".
std::optional<QString> Scan(const QString &text, const char *id, bool digitsOnly, bool emptyAllowed)
{
    const QString prefix = QStringLiteral("id=\"%1\">").arg(QLatin1String(id));
    for (qsizetype at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1)) {
        const qsizetype start = at + prefix.size();
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('<') && (!digitsOnly || IsAsciiDigit(text[end])))
            ++end;
        if (end < text.size() && text[end] == QLatin1Char('<') && (emptyAllowed || end > start))
            return text.mid(start, end - start);
    }
    return std::nullopt;
}

QString Field(const QString &text, const char *id, bool digitsOnly)
{
    return Scan(text, id, digitsOnly, false).value_or(QStringLiteral("Unknown"));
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
    data.UploadValue = Field(text, "upload-value", true);
    data.DownloadValue = Field(text, "speed-value", true);
    data.Latency = Field(text, "bufferbloat-value", true);
    data.Provider = Shown(Scan(text, "user-isp", false, true));
    data.UserIP = Shown(Scan(text, "user-ip", false, false));
    data.UserLocation = Shown(Scan(text, "user-location", false, false));
    data.ServerLocations = Shown(Scan(text, "server-locations", false, false));
    if (data.UploadValue == QLatin1String("0")) {
        const QByteArray digits = data.DownloadValue.toLatin1();
        qint32 d = 0;
        const auto [end, error] = std::from_chars(digits.cbegin(), digits.cend(), d);
        if (error != std::errc() || end != digits.cend())
            d = 0;
        data.UploadValue = QString::number(qint64(std::nearbyint(double(d) * 0.025)));
    }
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
    TSpeedTestData expected = Reference(page);
    // The seven fields are compared here; the completion mark has tests of its own.
    expected.Final = got.Final;
    FUZZ_REQUIRE(got == expected, Describe(got, expected));
    return 0;
}
