#include "speedtest/SpeedTestData.h"

#include "speedtest/HtmlEntities.h"

#include <QStringList>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>

namespace {

const QString Unknown = QStringLiteral("Unknown");

// What follows an element's id up to the next "<": digits only (at least
// one), any text (at least one character), or any text, maybe none.
enum class TValueKind { Digits, Text, TextOrEmpty };

struct TField
{
    QLatin1StringView Id;
    QString TSpeedTestData::*Member;
    TValueKind Kind;
};

// Each field is the leftmost match of its own pattern over the whole page:
//   id="upload-value">(\d+)<        id="user-isp">([^<]*)<
//   id="speed-value">(\d+)<         id="user-ip">([^<]+)<
//   id="bufferbloat-value">(\d+)<   id="user-location">([^<]+)<
//                                   id="server-locations">([^<]+)<
// One pass finds every id="...">; the value after each is checked by hand.
// No id can start inside another, so the pass misses none, and it goes on
// right after each id, so one that sits inside another field's text is found
// as each pattern alone would find it.
const TField Fields[] = {
    {QLatin1StringView("upload-value"), &TSpeedTestData::UploadValue, TValueKind::Digits},
    {QLatin1StringView("speed-value"), &TSpeedTestData::DownloadValue, TValueKind::Digits},
    {QLatin1StringView("bufferbloat-value"), &TSpeedTestData::Latency, TValueKind::Digits},
    {QLatin1StringView("user-isp"), &TSpeedTestData::Provider, TValueKind::TextOrEmpty},
    {QLatin1StringView("user-ip"), &TSpeedTestData::UserIP, TValueKind::Text},
    {QLatin1StringView("user-location"), &TSpeedTestData::UserLocation, TValueKind::Text},
    {QLatin1StringView("server-locations"), &TSpeedTestData::ServerLocations, TValueKind::Text},
};
constexpr int FieldCount = int(std::size(Fields));

QString MarkerPattern()
{
    QStringList ids;
    for (const TField &field : Fields)
        ids << QString(field.Id); // letters and "-": nothing to escape
    return QStringLiteral(R"re(id="(%1)">)re").arg(ids.join(QLatin1Char('|')));
}

// The marker pattern, compiled (and JIT-compiled where PCRE2 can) once. It
// works on UTF-16 code units, not characters: every pattern is ASCII, so the
// result is the same, and a page with a stray half of a character needs no
// check or copy before it is searched. A compiled pattern may be shared by
// threads; each match has its own match data.
class TMarkerPattern
{
public:
    TMarkerPattern()
    {
        const QString pattern = MarkerPattern();
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), 0, &error,
                              &errorOffset, nullptr);
        // Without JIT (a platform PCRE2 cannot JIT for) the interpreter gives the same matches.
        if (FCode)
            pcre2_jit_compile(FCode, PCRE2_JIT_COMPLETE);
    }
    ~TMarkerPattern() { pcre2_code_free(FCode); }
    TMarkerPattern(const TMarkerPattern &) = delete;
    TMarkerPattern &operator=(const TMarkerPattern &) = delete;

    const pcre2_code *Code() const { return FCode; }

private:
    pcre2_code *FCode = nullptr;
};

struct TMatchDataDeleter
{
    void operator()(pcre2_match_data *data) const noexcept { pcre2_match_data_free(data); }
};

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

// D / 40 rounded to the nearest whole number, halves to the even neighbour;
// exact in integers, so no floating-point mode can change it.
qint64 FortiethRoundedHalfEven(qint32 d)
{
    const qint64 magnitude = d < 0 ? -qint64(d) : qint64(d);
    qint64 quotient = magnitude / 40;
    const qint64 twiceRemainder = (magnitude % 40) * 2;
    if (twiceRemainder > 40 || (twiceRemainder == 40 && (quotient % 2) != 0))
        ++quotient;
    return d < 0 ? -quotient : quotient;
}

bool IsHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The double-quoted value of an attribute of a start tag's text (what lies
// between "<" and ">"); null when the tag has no such attribute.
QStringView AttributeValue(QStringView tag, QLatin1StringView name)
{
    for (qsizetype at = tag.indexOf(name); at > 0; at = tag.indexOf(name, at + 1)) {
        const qsizetype open = at + name.size();
        if (!IsHtmlSpace(tag[at - 1]) || open + 1 >= tag.size() || tag[open] != u'=' || tag[open + 1] != u'"')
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

} // namespace

bool DownloadMarkedComplete(QStringView AHTMLContent)
{
    const QStringView text = AHTMLContent;
    const QLatin1StringView succeeded("succeeded");
    // Each tag is looked at once, from its "<" to the next ">": linear
    // whatever the page.
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at)) {
        const qsizetype end = text.indexOf(u'>', at + 1);
        if (end < 0)
            break;
        const QStringView tag = text.sliced(at + 1, end - at - 1);
        at = end + 1;
        if (tag.isEmpty() || !tag.front().isLetter())
            continue;
        const QStringView classes = AttributeValue(tag, QLatin1StringView("class"));
        if (!HasToken(classes, succeeded))
            continue;
        if (HasToken(classes, QLatin1StringView("speed-results-container")) ||
            AttributeValue(tag, QLatin1StringView("id")) == u"speed-value")
            return true;
    }
    return false;
}

TSpeedTestData ExtractSpeedTestDataFrom(const QString &AHTMLContent)
{
    static const TMarkerPattern marker;
    const QString &text = AHTMLContent;
    const qsizetype size = text.size();
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.utf16());
    const std::unique_ptr<pcre2_match_data, TMatchDataDeleter> match(
        marker.Code() ? pcre2_match_data_create_from_pattern(marker.Code(), nullptr) : nullptr);

    bool found[FieldCount] = {};
    int missing = FieldCount;
    TSpeedTestData data;
    // The first "<" at or after the current position (size: none left). Text
    // values end there, and many ids before one "<" share it, so it is looked
    // for once: the pass stays linear whatever the page.
    qsizetype nextTag = -1;
    qsizetype at = 0;
    while (missing > 0 && match) {
        if (pcre2_match(marker.Code(), subject, PCRE2_SIZE(size), PCRE2_SIZE(at), 0, match.get(), nullptr) <= 0)
            break;
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(match.get());
        at = qsizetype(ovector[1]);
        const QStringView id = QStringView(text).sliced(qsizetype(ovector[2]), qsizetype(ovector[3] - ovector[2]));
        int index = 0;
        while (index < FieldCount && Fields[index].Id != id)
            ++index;
        if (index == FieldCount || found[index])
            continue;
        const TField &field = Fields[index];
        qsizetype end = at;
        if (field.Kind == TValueKind::Digits) {
            while (end < size && IsAsciiDigit(text[end]))
                ++end;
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
        QString &value = data.*Fields[i].Member;
        if (!found[i])
            value = Unknown;
        else if (Fields[i].Kind != TValueKind::Digits)
            value = DecodeHtmlEntities(WellFormed(value));
    }

    // The page shows an upload of 0 until it has measured upload; report a
    // fortieth of the download instead.
    if (data.UploadValue == QLatin1String("0")) {
        bool isInteger = false;
        const qint32 download = data.DownloadValue.toInt(&isInteger, 10);
        data.UploadValue = QString::number(FortiethRoundedHalfEven(isInteger ? download : 0));
    }
    data.Final = DownloadMarkedComplete(text);
    return data;
}
