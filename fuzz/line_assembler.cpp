// The byte-to-line assembler, fed the same bytes in different splits, in
// UTF-8 mode and in byte mode (Latin-1 decoder, one column per byte).
// Invariants:
//  - the lines are the same however the bytes are split (whole, random
//    pieces including empty ones, one byte at a time), both those delivered
//    while feeding and those delivered by Finish();
//  - no line is empty or holds CR or LF; every UTF-8 mode line is valid UTF-16;
//  - Finish() gives one line, or two when the first is a full piece;
//  - for plain text (printable ASCII and line feeds) the lines are the input's
//    lines in pieces of 4096 characters, empty ones left out;
//  - the lines are those of a plain reference of the console rules (NUL and
//    BEL a space, backspace, tab as eight spaces, CR back to column 0, pieces
//    of 4096 columns), in byte mode and in UTF-8 mode (whose columns come
//    from a reference decoder: a byte outside a valid character is a column
//    of U+FFFD).
#include "FuzzCheck.h"
#include "platform/LineAssembler.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace {

struct TResult
{
    QStringList fed;
    QStringList finished;
    bool operator==(const TResult &) const = default;
};

QString Describe(const char *what, const TResult &a, const TResult &b)
{
    return QStringLiteral("%1\n  fed      %2\n  vs       %3\n  finished %4\n  vs       %5")
        .arg(QLatin1String(what), Fuzz::Show(a.fed), Fuzz::Show(b.fed), Fuzz::Show(a.finished),
             Fuzz::Show(b.finished));
}

TLineAssembler MakeAssembler(bool byteMode)
{
    if (byteMode)
        return TLineAssembler([](QByteArrayView bytes) { return QString::fromLatin1(bytes); });
    return TLineAssembler();
}

quint32 Fnv1a(QByteArrayView input)
{
    quint32 hash = 2166136261u;
    for (const char c : input)
        hash = (hash ^ quint8(c)) * 16777619u;
    return hash;
}

// Piece lengths 0..8 drawn from a generator seeded by the input itself, so a
// reproducer replays the same split.
TResult Assemble(bool byteMode, QByteArrayView input, int split)
{
    TLineAssembler assembler = MakeAssembler(byteMode);
    TResult result;
    if (split == 0) {
        assembler.Feed(input, result.fed);
    } else if (split == 1) {
        for (qsizetype i = 0; i < input.size(); ++i)
            assembler.Feed(input.sliced(i, 1), result.fed);
    } else {
        std::minstd_rand random(Fnv1a(input));
        qsizetype at = 0;
        while (at < input.size()) {
            const qsizetype length = qMin<qsizetype>(qsizetype(random() % 9), input.size() - at);
            assembler.Feed(input.sliced(at, length), result.fed);
            at += length;
        }
    }
    assembler.Finish(result.finished);
    return result;
}

bool IsPlainText(QByteArrayView input)
{
    for (const char c : input) {
        if (c != '\n' && (c < 0x20 || c > 0x7E))
            return false;
    }
    return true;
}

// What plain text must give: its non-empty lines, each in pieces of 4096
// characters; the last piece of a last line without a line feed comes at
// Finish().
TResult PlainTextLines(QByteArrayView input)
{
    TResult expected;
    const QList<QByteArray> parts = input.toByteArray().split('\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        for (qsizetype from = 0; from < parts[i].size(); from += 4096) {
            const bool last = i + 1 == parts.size() && from + 4096 >= parts[i].size();
            (last ? expected.finished : expected.fed) << QString::fromLatin1(parts[i].mid(from, 4096));
        }
    }
    return expected;
}

// A line's columns: one per byte in byte mode, one per character in UTF-8 mode.
qsizetype Columns(const QString &line, bool byteMode)
{
    return byteMode ? line.size() : QStringView(line).toUcs4().size();
}

void CheckLines(const TResult &result, bool byteMode)
{
    for (const QStringList *lines : {&result.fed, &result.finished}) {
        for (const QString &line : *lines) {
            FUZZ_REQUIRE(!line.isEmpty(), Fuzz::Show(*lines));
            FUZZ_REQUIRE(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), Fuzz::Show(line));
            FUZZ_REQUIRE(byteMode || QStringView(line).isValidUtf16(), Fuzz::Show(line));
        }
    }
    // Finish() gives the pending line, and a second one only when that line
    // is a full piece and an unfinished character flushed after it starts the
    // next.
    FUZZ_REQUIRE(result.finished.size() <= 1
                     || (result.finished.size() == 2
                         && Columns(result.finished.first(), byteMode) == qsizetype(TLineAssembler::MaxColumns)),
                 Fuzz::Show(result.finished));
}

// The console rules written out plainly over a row of columns, with their
// own numbers (not the assembler's constants): what each column holds comes
// from `columns`, and `text` turns a row into the line delivered.
TResult ReferenceLines(const std::u32string &columns, const std::function<QString(const std::u32string &)> &text)
{
    constexpr size_t PieceColumns = 4096;
    constexpr int TabSpaces = 8;
    TResult out;
    std::u32string row;
    size_t cursor = 0;
    const auto write = [&](char32_t c) {
        if (cursor == PieceColumns) {
            out.fed << text(row);
            row.clear();
            cursor = 0;
        }
        if (cursor == row.size())
            row.push_back(c);
        else
            row[cursor] = c;
        ++cursor;
    };
    for (const char32_t c : columns) {
        if (c == U'\0' || c == U'\a') {
            write(U' ');
        } else if (c == U'\b') {
            cursor = cursor > 0 ? cursor - 1 : 0;
        } else if (c == U'\t') {
            for (int i = 0; i < TabSpaces; ++i)
                write(U' ');
        } else if (c == U'\r') {
            cursor = 0;
        } else if (c == U'\n') {
            if (!row.empty())
                out.fed << text(row);
            row.clear();
            cursor = 0;
        } else {
            write(c);
        }
    }
    if (!row.empty())
        out.finished << text(row);
    return out;
}

// UTF-8 decoded one character at a time: the one valid character starting at
// a byte, or a U+FFFD for that byte alone.
std::u32string ReferenceUtf8Columns(QByteArrayView input)
{
    std::u32string columns;
    qsizetype at = 0;
    while (at < input.size()) {
        const auto lead = quint8(input[at]);
        qsizetype length = 0;
        char32_t character = 0xFFFD;
        if (lead < 0x80) {
            length = 1;
            character = lead;
        } else {
            for (qsizetype n = 2; n <= 4 && at + n <= input.size() && length == 0; ++n) {
                const QByteArrayView bytes = input.sliced(at, n);
                const QString decoded = QString::fromUtf8(bytes);
                const QList<uint> ucs4 = decoded.toUcs4();
                if (decoded.toUtf8() == bytes && ucs4.size() == 1) {
                    length = n;
                    character = char32_t(ucs4.first());
                }
            }
        }
        columns.push_back(character);
        at += length > 0 ? length : 1;
    }
    return columns;
}

TResult Reference(QByteArrayView input, bool byteMode)
{
    if (byteMode) {
        std::u32string columns;
        for (const char c : input)
            columns.push_back(quint8(c));
        return ReferenceLines(columns, [](const std::u32string &row) {
            QByteArray bytes;
            for (const char32_t c : row)
                bytes.append(char(c));
            return QString::fromLatin1(bytes);
        });
    }
    return ReferenceLines(ReferenceUtf8Columns(input), [](const std::u32string &row) {
        return QString::fromUcs4(row.data(), qsizetype(row.size()));
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool plain = IsPlainText(input);
    const TResult plainLines = plain ? PlainTextLines(input) : TResult();
    for (const bool byteMode : {false, true}) {
        const TResult whole = Assemble(byteMode, input, 0);
        CheckLines(whole, byteMode);
        const TResult single = Assemble(byteMode, input, 1);
        FUZZ_REQUIRE(single == whole, Describe("one byte at a time vs whole", single, whole));
        const TResult pieces = Assemble(byteMode, input, 2);
        FUZZ_REQUIRE(pieces == whole, Describe("random pieces vs whole", pieces, whole));
        if (plain)
            FUZZ_REQUIRE(whole == plainLines, Describe("plain text vs its lines", whole, plainLines));
        const TResult reference = Reference(input, byteMode);
        if (byteMode) {
            FUZZ_REQUIRE(whole == reference, Describe("byte mode vs the reference", whole, reference));
        } else {
            // A character left unfinished at the end is flushed by Finish(),
            // so only the order of the lines is the reference's, not where
            // the last ones come from.
            FUZZ_REQUIRE(whole.fed + whole.finished == reference.fed + reference.finished,
                         Describe("UTF-8 mode vs the reference", whole, reference));
        }
    }
    return 0;
}
