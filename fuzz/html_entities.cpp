// The character-reference decoder against a plain reference written from
// the rules a browser follows for text content: at each "&", "#" and digits
// make a numeric reference; otherwise the longest name of the table that
// the text continues with (names with ";" and the legacy ones without) is
// replaced. The numeric value is read into a big integer, not saturated.
// Any difference is a finding; so is a lone surrogate in the output that the
// input did not bring.
#include "FuzzCheck.h"
#include "speedtest/HtmlEntities.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

struct TNamedReference
{
    std::string_view Name;
    char32_t First;
    char32_t Second;
};

constexpr TNamedReference Table[] = {
#include "speedtest/HtmlEntityTable.inc"
};

const std::unordered_map<std::string_view, std::pair<char32_t, char32_t>> &Names()
{
    static const auto names = [] {
        std::unordered_map<std::string_view, std::pair<char32_t, char32_t>> map;
        for (const TNamedReference &entry : Table)
            map.emplace(entry.Name, std::make_pair(entry.First, entry.Second));
        return map;
    }();
    return names;
}

std::size_t LongestName()
{
    static const std::size_t longest = [] {
        std::size_t n = 0;
        for (const TNamedReference &entry : Table)
            n = std::max(n, entry.Name.size());
        return n;
    }();
    return longest;
}

void Append(QString &out, char32_t cp)
{
    out += QString::fromUcs4(&cp, 1);
}

char32_t Windows1252(char32_t cp)
{
    // The bytes 0x80-0x9F of Windows-1252; the five it leaves undefined stay.
    static const char32_t map[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                     0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    return map[cp - 0x80];
}

QString Reference(const QString &text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('&')) {
            out += text[i++];
            continue;
        }
        // Numeric: the digits as written, leading zeros dropped, compared as text.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('#')) {
            qsizetype j = i + 2;
            const bool hex = j < text.size() && (text[j] == QLatin1Char('x') || text[j] == QLatin1Char('X'));
            if (hex)
                ++j;
            std::string digits;
            for (; j < text.size(); ++j) {
                const char16_t u = text[j].unicode();
                const bool digit =
                    (u >= u'0' && u <= u'9') || (hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
                if (!digit)
                    break;
                if (!digits.empty() || u != u'0')
                    digits += char(u);
            }
            const qsizetype digitsFrom = i + 2 + (hex ? 1 : 0);
            if (j > digitsFrom) {
                if (j < text.size() && text[j] == QLatin1Char(';'))
                    ++j;
                char32_t cp = 0xFFFD;
                if (digits.size() <= 7) {
                    const unsigned long long value = digits.empty() ? 0 : std::stoull(digits, nullptr, hex ? 16 : 10);
                    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                        cp = 0xFFFD;
                    else if (value >= 0x80 && value <= 0x9F)
                        cp = Windows1252(char32_t(value));
                    else
                        cp = char32_t(value);
                }
                Append(out, cp);
                i = j;
                continue;
            }
            out += text[i++];
            continue;
        }
        // Named: the longest entry of the table that the text goes on with.
        std::string candidate;
        for (qsizetype j = i + 1; j < text.size() && candidate.size() < LongestName(); ++j) {
            const char16_t u = text[j].unicode();
            if (u >= 0x80)
                break;
            candidate += char(u);
        }
        bool found = false;
        for (std::size_t n = candidate.size(); n > 0 && !found; --n) {
            const auto entry = Names().find(std::string_view(candidate.data(), n));
            if (entry == Names().end())
                continue;
            Append(out, entry->second.first);
            if (entry->second.second)
                Append(out, entry->second.second);
            i += qsizetype(n) + 1;
            found = true;
        }
        if (!found)
            out += text[i++];
    }
    return out;
}

qsizetype LoneSurrogates(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::SilenceQtMessages();
    Names();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        Fuzz::DecodeWithLoneSurrogates(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString got = DecodeHtmlEntities(text);
    const QString expected = Reference(text);
    FUZZ_REQUIRE(got == expected, QStringLiteral("text %1\n  decoded %2\n  reference %3")
                                      .arg(Fuzz::Show(text), Fuzz::Show(got), Fuzz::Show(expected)));
    // A lone surrogate may only come from the input, never from a reference.
    FUZZ_REQUIRE(LoneSurrogates(got) <= LoneSurrogates(text), Fuzz::Show(got));
    return 0;
}
