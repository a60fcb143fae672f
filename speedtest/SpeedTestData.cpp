#include "speedtest/SpeedTestData.h"

#include "speedtest/HtmlEntities.h"

#include <algorithm>
#include <bit>
#include <limits>

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

const QString Unknown = QStringLiteral("Unknown");

// What follows an element's id up to the next "<": a speed figure (digits,
// maybe one decimal separator and more digits), digits only (at least one),
// any text (at least one character), any text, maybe none, or the unit of a
// figure (any text; it counts only after its figure).
enum class TValueKind { Figure, Digits, Text, TextOrEmpty, Unit };

struct TField
{
    QLatin1StringView Id;
    QString TSpeedTestData::*Member;
    TValueKind Kind;
    int Figure = -1; // a unit's figure: its index in Fields
};

// Each field is the leftmost match of its own pattern over the whole page:
//   id="upload-value">(\d+(?:[.,]\d+)?)<   id="user-isp">([^<]*)<
//   id="speed-value">(\d+(?:[.,]\d+)?)<    id="user-ip">([^<]+)<
//   id="bufferbloat-value">(\d+)<          id="user-location">([^<]+)<
//   id="latency-value">(\d+)<              id="server-locations">([^<]+)<
// and a figure's unit is the first id="speed-units">([^<]*)< (upload-units)
// after the figure's own match.
// One pass finds every id="...">; the value after each is checked by hand.
// No id can start inside another, so the pass misses none, and it goes on
// right after each id, so one that sits inside another field's text is found
// as each pattern alone would find it.
const TField Fields[] = {
    {QLatin1StringView("upload-value"), &TSpeedTestData::UploadValue, TValueKind::Figure},
    {QLatin1StringView("speed-value"), &TSpeedTestData::DownloadValue, TValueKind::Figure},
    {QLatin1StringView("bufferbloat-value"), &TSpeedTestData::Latency, TValueKind::Digits},
    {QLatin1StringView("user-isp"), &TSpeedTestData::Provider, TValueKind::TextOrEmpty},
    {QLatin1StringView("user-ip"), &TSpeedTestData::UserIP, TValueKind::Text},
    {QLatin1StringView("user-location"), &TSpeedTestData::UserLocation, TValueKind::Text},
    {QLatin1StringView("server-locations"), &TSpeedTestData::ServerLocations, TValueKind::Text},
    {QLatin1StringView("latency-value"), &TSpeedTestData::UnloadedLatency, TValueKind::Digits},
    {QLatin1StringView("speed-units"), &TSpeedTestData::DownloadUnit, TValueKind::Unit, 1},
    {QLatin1StringView("upload-units"), &TSpeedTestData::UploadUnit, TValueKind::Unit, 0},
};
constexpr int FieldCount = int(std::size(Fields));

const QLatin1StringView Succeeded("succeeded");

// Where the next id="..."> or "succeeded" may be, from `from` on: the "d" of
// a "d=" (the id's) or of a "ded" (the end of "succeeded"). Neither can start
// inside the other, so every one of them is found, in order. -1: none left.
// The plain form, for what the wide forms below leave.
qsizetype NextCandidatePlain(const char16_t *text, qsizetype at, qsizetype size)
{
    for (; at + 1 < size; ++at) {
        if (text[at] == u'd' &&
            (text[at + 1] == u'=' || (text[at + 1] == u'e' && at + 2 < size && text[at + 2] == u'd')))
            return at;
    }
    return -1;
}

#if defined(__SSE2__) || defined(_M_X64)
// Sixteen UTF-16 units at a time, as bytes: a unit above 0xFF becomes 0 or
// 0xFF, never one of the ASCII characters looked for.
qsizetype NextCandidateSse2(const char16_t *text, qsizetype at, qsizetype size)
{
    const __m128i d = _mm_set1_epi8('d');
    const __m128i equals = _mm_set1_epi8('=');
    const __m128i e = _mm_set1_epi8('e');
    const auto bytes = [text](qsizetype i) {
        return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + 8)));
    };
    for (; at + 18 <= size; at += 16) {
        const __m128i first = bytes(at);
        const __m128i second = bytes(at + 1);
        const __m128i third = bytes(at + 2);
        const __m128i hit = _mm_and_si128(
            _mm_cmpeq_epi8(first, d),
            _mm_or_si128(_mm_cmpeq_epi8(second, equals),
                         _mm_and_si128(_mm_cmpeq_epi8(second, e), _mm_cmpeq_epi8(third, d))));
        if (const int mask = _mm_movemask_epi8(hit))
            return at + std::countr_zero(unsigned(mask));
    }
    return NextCandidatePlain(text, at, size);
}
#endif

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define QUILLMAR_AVX2_SCAN 1
// Thirty-two units at a time where the processor has AVX2 (chosen at run
// time: the program is built for any x86-64).
__attribute__((target("avx2"))) __m256i Bytes32(const char16_t *text)
{
    const __m256i packed = _mm256_packus_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(text)),
                                               _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + 16)));
    // The pack works in 128-bit halves; this puts the units back in order.
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

__attribute__((target("avx2"))) qsizetype NextCandidateAvx2(const char16_t *text, qsizetype at, qsizetype size)
{
    const __m256i d = _mm256_set1_epi8('d');
    const __m256i equals = _mm256_set1_epi8('=');
    const __m256i e = _mm256_set1_epi8('e');
    for (; at + 34 <= size; at += 32) {
        const __m256i first = Bytes32(text + at);
        const __m256i second = Bytes32(text + at + 1);
        const __m256i third = Bytes32(text + at + 2);
        const __m256i hit = _mm256_and_si256(
            _mm256_cmpeq_epi8(first, d),
            _mm256_or_si256(_mm256_cmpeq_epi8(second, equals),
                            _mm256_and_si256(_mm256_cmpeq_epi8(second, e), _mm256_cmpeq_epi8(third, d))));
        if (const unsigned mask = unsigned(_mm256_movemask_epi8(hit)))
            return at + std::countr_zero(mask);
    }
    return NextCandidateSse2(text, at, size);
}
#endif

qsizetype NextCandidate(const char16_t *text, qsizetype from, qsizetype size)
{
#if defined(QUILLMAR_AVX2_SCAN)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return NextCandidateAvx2(text, from, size);
#endif
#if defined(__SSE2__) || defined(_M_X64)
    return NextCandidateSse2(text, from, size);
#else
    return NextCandidatePlain(text, from, size);
#endif
}

// A captured text with each lone surrogate (half of a character, alone)
// replaced by U+FFFD, so nothing malformed reaches the screen.
QString WellFormed(QString text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        else
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The double-quoted value of an attribute of a start tag's text (what lies
// between "<" and ">"); null when the tag has no such attribute.
QStringView AttributeValue(QStringView tag, QLatin1StringView name)
{
    // At 0 stands the element's name, never an attribute.
    for (qsizetype at = tag.indexOf(name); at >= 0; at = tag.indexOf(name, at + 1)) {
        const qsizetype open = at + name.size();
        if (at == 0 || !IsHtmlSpace(tag[at - 1]) || open + 1 >= tag.size() || tag[open] != u'=' || tag[open + 1] != u'"')
            continue;
        const qsizetype close = tag.indexOf(u'"', open + 2);
        if (close < 0)
            return {};
        return tag.sliced(open + 2, close - open - 2);
    }
    return {};
}

bool HasToken(QStringView list, QLatin1StringView token)
{
    for (qsizetype at = list.indexOf(token); at >= 0; at = list.indexOf(token, at + 1)) {
        const qsizetype end = at + token.size();
        if ((at == 0 || IsHtmlSpace(list[at - 1])) && (end == list.size() || IsHtmlSpace(list[end])))
            return true;
    }
    return false;
}

// The length of the speed figure at `at`: digits, maybe one "." or "," and
// more digits; 0 when there is none.
qsizetype FigureLength(const QString &text, qsizetype at)
{
    const qsizetype size = text.size();
    qsizetype end = at;
    while (end < size && IsAsciiDigit(text[end]))
        ++end;
    if (end == at)
        return 0;
    if (end + 1 < size && (text[end] == u'.' || text[end] == u',') && IsAsciiDigit(text[end + 1])) {
        end += 2;
        while (end < size && IsAsciiDigit(text[end]))
            ++end;
    }
    return end - at;
}

// The unit as the record keeps it: the element's text without its blanks
// when it names a known unit, Mbps otherwise.
QString UnitFrom(const QString &printed)
{
    const QString unit = printed.trimmed();
    for (const char *known : {"Bps", "Kbps", "Mbps", "Gbps"})
        if (unit == QLatin1String(known))
            return unit;
    return QStringLiteral("Mbps");
}

// What a start tag marked "succeeded" says: the download is final when the
// tag is the figure itself (id "speed-value") or its results container, the
// upload when the tag is its figure (id "upload-value").
void ReadCompletionMark(QStringView tag, TSpeedTestData &data)
{
    if (tag.isEmpty() || !tag.front().isLetter())
        return;
    const QStringView classes = AttributeValue(tag, QLatin1StringView("class"));
    if (!HasToken(classes, Succeeded))
        return;
    const QStringView id = AttributeValue(tag, QLatin1StringView("id"));
    if (HasToken(classes, QLatin1StringView("speed-results-container")) || id == u"speed-value")
        data.DownloadFinal = true;
    if (id == u"upload-value")
        data.UploadFinal = true;
}

} // namespace

QString UploadEstimateFor(const QString &ADownloadValue, const QString &ADownloadUnit)
{
    const QString &figure = ADownloadValue;
    const qsizetype separator = std::max(figure.indexOf(u'.'), figure.indexOf(u','));
    QString whole = separator < 0 ? figure : figure.first(separator);
    QString fraction = separator < 0 ? QString() : figure.sliced(separator + 1);
    const auto allDigits = [](const QString &digits) { return std::all_of(digits.cbegin(), digits.cend(), IsAsciiDigit); };
    if (whole.isEmpty() || !allDigits(whole) || (separator >= 0 && (fraction.isEmpty() || !allDigits(fraction))))
        return QStringLiteral("0");
    // Into Mbps by moving the separator: exact, whatever the digits.
    const int shift = ADownloadUnit == QLatin1String("Gbps")   ? 3
                      : ADownloadUnit == QLatin1String("Kbps") ? -3
                      : ADownloadUnit == QLatin1String("Bps")  ? -6
                                                               : 0;
    if (shift > 0) {
        if (fraction.size() < shift)
            fraction += QString(shift - fraction.size(), u'0');
        whole += fraction.first(shift);
        fraction.remove(0, shift);
    } else if (shift < 0) {
        whole.prepend(QString(-shift, u'0'));
        fraction.prepend(whole.last(-shift));
        whole.chop(-shift);
    }
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    const bool fractionNonZero = std::any_of(fraction.cbegin(), fraction.cend(), [](QChar c) { return c != u'0'; });
    qint64 mbps = whole.size() > 10 ? -1 : whole.toLongLong();
    if (mbps < 0 || mbps > std::numeric_limits<qint32>::max() ||
        (mbps == std::numeric_limits<qint32>::max() && fractionNonZero))
        return QStringLiteral("0");
    // mbps / 40, halves to the even neighbour; what lies below one Mbps only
    // decides at a half.
    qint64 quotient = mbps / 40;
    const qint64 remainder = mbps % 40;
    if (remainder > 20 || (remainder == 20 && (fractionNonZero || quotient % 2 != 0)))
        ++quotient;
    return QString::number(quotient);
}

TSpeedTestData ExtractSpeedTestDataFrom(const QString &AHTMLContent)
{
    const QString &text = AHTMLContent;
    const qsizetype size = text.size();
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());

    bool found[FieldCount] = {};
    int missing = FieldCount;
    TSpeedTestData data;
    // The first "<" at or after the current position (size: none left). Text
    // values end there, and many ids before one "<" share it, so it is looked
    // for once: the pass stays linear whatever the page.
    qsizetype nextTag = -1;
    // The stretch of text up to a ">" that the last "succeeded" lay in, where
    // the tag in it opens (-1: it holds none), and whether that tag was read.
    qsizetype stretchEnd = -1;
    qsizetype stretchOpen = -1;
    bool stretchRead = false;
    qsizetype at = 0;
    while (missing > 0 || !data.DownloadFinal || !data.UploadFinal) {
        const qsizetype candidate = NextCandidate(units, at, size);
        if (candidate < 0)
            break;
        at = candidate + 1;
        if (units[candidate + 1] == u'e') {
            const qsizetype start = candidate - 6;
            if (start < 0 || QStringView(text).sliced(start, Succeeded.size()) != Succeeded)
                continue;
            at = start + Succeeded.size();
            // The tags of the page are each "<" up to the next ">", walked
            // from its first "<". The tag around this one, if any, ends at the
            // next ">" and opens at the first "<" after the ">" before it; so
            // each stretch between two ">" is looked at once, and its tag
            // read once.
            if (data.DownloadFinal && data.UploadFinal)
                continue;
            if (start >= stretchEnd) {
                const qsizetype end = text.indexOf(u'>', at);
                const qsizetype after = text.lastIndexOf(u'>', start) + 1;
                const qsizetype open = end < 0 ? -1 : QStringView(text).sliced(after, end - after).indexOf(u'<');
                stretchEnd = end < 0 ? size : end;
                stretchOpen = open < 0 ? -1 : after + open;
                stretchRead = false;
            }
            if (stretchRead || stretchOpen < 0 || stretchOpen > start)
                continue;
            stretchRead = true;
            ReadCompletionMark(QStringView(text).sliced(stretchOpen + 1, stretchEnd - stretchOpen - 1), data);
            continue;
        }
        // id="<one of the fields' ids>">
        if (candidate < 1 || units[candidate - 1] != u'i' || candidate + 2 >= size || units[candidate + 2] != u'"')
            continue;
        const QStringView rest = QStringView(text).sliced(candidate + 3);
        int index = 0;
        while (index < FieldCount &&
               !(rest.startsWith(Fields[index].Id) && rest.sliced(Fields[index].Id.size()).startsWith(u"\">")))
            ++index;
        if (index == FieldCount)
            continue;
        at = candidate + 3 + Fields[index].Id.size() + 2;
        if (found[index])
            continue;
        const TField &field = Fields[index];
        if (field.Kind == TValueKind::Unit && !found[field.Figure])
            continue;
        qsizetype end = at;
        if (field.Kind == TValueKind::Figure || field.Kind == TValueKind::Digits) {
            if (field.Kind == TValueKind::Figure) {
                end += FigureLength(text, at);
            } else {
                while (end < size && IsAsciiDigit(text[end]))
                    ++end;
            }
            if (end == at || end == size || text[end] != u'<')
                continue;
        } else {
            if (nextTag < at) {
                const qsizetype tag = text.indexOf(u'<', at);
                nextTag = tag < 0 ? size : tag;
            }
            end = nextTag;
            if (end == size || (end == at && field.Kind == TValueKind::Text))
                continue;
        }
        data.*field.Member = text.sliced(at, end - at);
        found[index] = true;
        --missing;
    }

    for (int i = 0; i < FieldCount; ++i) {
        const TField &field = Fields[i];
        QString &value = data.*field.Member;
        if (field.Kind == TValueKind::Unit)
            value = found[field.Figure] ? UnitFrom(found[i] ? value : QString()) : QString();
        else if (!found[i])
            value = Unknown;
        else if (field.Kind != TValueKind::Digits && field.Kind != TValueKind::Figure)
            value = DecodeHtmlEntities(WellFormed(value));
    }

    // The page shows an upload of 0 until it has measured upload; report a
    // fortieth of the download instead.
    if (data.UploadValue == QLatin1String("0")) {
        data.UploadValue = UploadEstimateFor(data.DownloadValue, data.DownloadUnit);
        data.UploadUnit = QStringLiteral("Mbps");
        data.UploadEstimated = true;
    }
    return data;
}
