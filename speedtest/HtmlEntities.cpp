/*
 * Decodes HTML character references in one left-to-right pass: DecodeHtmlEntities copies the text
 * between "&" signs and at each one tries DecodeNumeric (after "&#") or DecodeNamed, which looks
 * names up by binary search in a table checked sorted at compile time. Each decoder appends its
 * code points to the output and returns how many input characters it consumed. Zero means no
 * reference, so the "&" is kept and the scan resumes right after it.
 */
#include "speedtest/HtmlEntities.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// A name, with its ";" when it has one, and one or two code points; Second is 0 when the name
// stands for one.
struct TNamedReference
{
    std::string_view Name;
    char32_t First;
    char32_t Second;
};

constexpr TNamedReference NamedReferences[] = {
#include "speedtest/HtmlEntityTable.inc"
};

// Strictly ascending names also rule out duplicates, which the lower_bound in FindName relies on.
constexpr bool SortedByName()
{
    for (std::size_t i = 1; i < std::size(NamedReferences); ++i) {
        if (!(NamedReferences[i - 1].Name < NamedReferences[i].Name))
            return false;
    }
    return true;
}
static_assert(SortedByName(), "the lookup is a binary search");

// The longest name in the table, ";" included.
constexpr std::size_t LongestName = 32;

const TNamedReference *FindName(std::string_view name)
{
    const auto *end = std::end(NamedReferences);
    // Only an exact match counts, so a prefix of a longer name is not found.
    const auto *found =
        std::lower_bound(std::begin(NamedReferences), end, name,
                         [](const TNamedReference &entry, std::string_view key) { return entry.Name < key; });
    return found != end && found->Name == name ? found : nullptr;
}

// What 0x80-0x9F stand for in a numeric reference: the page meant Windows-1252.
constexpr std::array<char16_t, 32> C1Replacements{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

int DigitValue(char16_t u, bool hex)
{
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (hex && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (hex && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

void AppendCodePoint(QString &out, char32_t cp)
{
    // Above U+FFFF a code point takes a surrogate pair in UTF-16.
    if (QChar::requiresSurrogates(cp)) {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

// A numeric reference starting at AText[at] == '&', AText[at + 1] == '#'.
// Returns the length consumed, 0 when there is no reference there.
qsizetype DecodeNumeric(QStringView text, qsizetype at, QString &out)
{
    qsizetype i = at + 2;
    const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
    if (hex)
        ++i;
    const qsizetype digitsFrom = i;
    char32_t value = 0;
    constexpr char32_t TooLarge = 0x110000;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i].unicode(), hex);
        if (digit < 0)
            break;
        // Any number of digits may follow; past the last code point the value only saturates.
        value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), TooLarge);
    }
    // No digits, as in "&#;" or "&#x", is no reference: the caller keeps the "&".
    if (i == digitsFrom)
        return 0;
    if (i < text.size() && text[i] == u';')
        ++i;
    // For example "&#0;", "&#xD800;" and "&#x110000;" all give U+FFFD, while "&#150;" takes
    // C1Replacements[150 - 0x80].
    if (value == 0 || value >= TooLarge || QChar::isSurrogate(value))
        value = QChar::ReplacementCharacter;
    else if (value >= 0x80 && value <= 0x9F)
        value = C1Replacements[value - 0x80];
    AppendCodePoint(out, value);
    // For "&#38;" the scan ends at the index after ";", so 5 is returned.
    return i - at;
}

// A named reference starting at AText[at] == '&': the longest name of the
// table found there. Returns the length consumed, 0 when none matches.
qsizetype DecodeNamed(QStringView text, qsizetype at, QString &out)
{
    // Names are ASCII letters and digits, then ";" (optional for the legacy ones).
    std::array<char, LongestName + 1> name{};
    std::size_t length = 0;
    qsizetype i = at + 1;
    // At most LongestName characters are kept; the array has one more place for the ";".
    while (i < text.size() && IsAsciiAlnum(text[i]) && length < LongestName) {
        name[length++] = char(text[i].unicode());
        ++i;
    }
    if (length == 0)
        return 0;
    // runEnds is false only when the run was cut at LongestName with more letters or digits
    // following; then no ";" form can match there.
    const bool runEnds = i >= text.size() || !IsAsciiAlnum(text[i]);
    if (runEnds && i < text.size() && text[i] == u';') {
        name[length] = ';';
        if (const TNamedReference *found = FindName(std::string_view(name.data(), length + 1))) {
            AppendCodePoint(out, found->First);
            if (found->Second)
                AppendCodePoint(out, found->Second);
            // The "&", the name and the ";".
            return qsizetype(length) + 2;
        }
    }
    // A legacy name without ";": the longest one that begins the run.
    for (std::size_t n = length; n >= 2; --n) {
        if (const TNamedReference *found = FindName(std::string_view(name.data(), n))) {
            AppendCodePoint(out, found->First);
            if (found->Second)
                AppendCodePoint(out, found->Second);
            // The "&" and n name characters; the rest of the run stays as plain text.
            return qsizetype(n) + 1;
        }
    }
    return 0;
}

} // namespace

QString DecodeHtmlEntities(QStringView AText)
{
    // With no "&" at all the text comes back unchanged.
    qsizetype amp = AText.indexOf(u'&');
    if (amp < 0)
        return AText.toString();
    QString out;
    out.reserve(AText.size());
    qsizetype copied = 0;
    while (amp >= 0) {
        out.append(AText.mid(copied, amp - copied));
        const bool numeric = amp + 1 < AText.size() && AText[amp + 1] == u'#';
        const qsizetype consumed = numeric ? DecodeNumeric(AText, amp, out) : DecodeNamed(AText, amp, out);
        if (consumed == 0) {
            out.append(u'&');
            copied = amp + 1;
        } else {
            copied = amp + consumed;
        }
        // The search resumes in the input after what was consumed, never in the output, so a
        // decoded "&" starts nothing.
        amp = AText.indexOf(u'&', copied);
    }
    // The text after the last reference.
    out.append(AText.mid(copied));
    return out;
}
