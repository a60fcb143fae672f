/*
 * Converts console bytes to panel lines one column at a time. Feed sends each byte straight to
 * Control in byte mode, or through FeedUtf8, which gathers a multi-byte character in FPending
 * before placing it. PutCell writes at FCursor into FCells, and CompleteLine turns FCells into a
 * QString and resets the row. FCells, FCursor and FPending persist between Feed calls, so a line
 * or character split across pieces is finished by later input. Finish must be called at the end to
 * flush both.
 */
#include "platform/LineAssembler.h"

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;
constexpr int TabWidth = 8;

// Continuation range allowed right after a lead byte (the tighter ranges rule
// out overlong forms, surrogates and code points above U+10FFFF).
bool SecondByteFits(unsigned char lead, unsigned char b)
{
    // Example: E0 80 would spell a code point below U+0800 in three bytes, so after E0 only A0..BF
    // passes; after ED, A0 and up would give a surrogate such as ED A0 80 = U+D800.
    switch (lead) {
    case 0xE0: return b >= 0xA0 && b <= 0xBF;
    case 0xED: return b >= 0x80 && b <= 0x9F;
    case 0xF0: return b >= 0x90 && b <= 0xBF;
    case 0xF4: return b >= 0x80 && b <= 0x8F;
    default: return b >= 0x80 && b <= 0xBF;
    }
}

// C0, C1, F5..FF and lone continuation bytes 80..BF never start a character, so they get -1 and
// show as one replacement cell each.
int TrailCount(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 2;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 3;
    return -1;
}

} // namespace

TLineAssembler::TLineAssembler() = default;

TLineAssembler::TLineAssembler(TByteDecoder decoder)
    : FDecoder(std::move(decoder))
{
}

void TLineAssembler::PutCell(char32_t cell, QStringList &lines)
{
    // A cell past the last column first delivers the row, then lands in column 0 of a fresh one.
    if (FCursor >= MaxColumns)
        CompleteLine(lines);
    // After a carriage return or backspace the cursor sits inside the row, so the cell overwrites
    // rather than inserts; the row never shrinks until it is completed.
    if (FCursor < FCells.size())
        FCells[FCursor] = cell;
    else
        FCells.push_back(cell);
    ++FCursor;
}

void TLineAssembler::CompleteLine(QStringList &lines)
{
    if (!FCells.empty()) {
        // In byte mode every cell holds a single byte value 0..255, so narrowing it to char loses
        // nothing.
        if (FDecoder) {
            QByteArray bytes;
            bytes.reserve(qsizetype(FCells.size()));
            for (char32_t c : FCells)
                bytes.append(char(c));
            lines.append(FDecoder(bytes));
        } else {
            // Allocated at its exact size (QString::fromUcs4 reserves room
            // for a surrogate pair per character): a panel keeps a quarter
            // of a million lines.
            qsizetype units = qsizetype(FCells.size());
            // Example: cells 'A' and U+1F600 need 2 + 1 = 3 UTF-16 units.
            for (char32_t c : FCells)
                units += QChar::requiresSurrogates(c) ? 1 : 0;
            QString line(units, Qt::Uninitialized);
            QChar *out = line.data();
            for (char32_t c : FCells) {
                if (QChar::requiresSurrogates(c)) {
                    *out++ = QChar::highSurrogate(c);
                    *out++ = QChar::lowSurrogate(c);
                } else {
                    *out++ = QChar(char16_t(c));
                }
            }
            lines.append(std::move(line));
        }
    }
    // An empty row still resets the cursor, so a lone line feed, or CR LF, delivers nothing.
    FCells.clear();
    FCursor = 0;
}

void TLineAssembler::FlushBrokenSequence(QStringList &lines)
{
    // An unfinished character: each of its bytes keeps its own column.
    for (int i = 0; i < FPendingCount; ++i)
        PutCell(ReplacementCharacter, lines);
    FPendingCount = 0;
    FPendingNeed = 0;
}

void TLineAssembler::Control(unsigned char byte, QStringList &lines)
{
    switch (byte) {
    case 0: // NUL
    case 7: // BEL
        PutCell(U' ', lines);
        break;
    // Backspace only moves; the cell it passes over stays until later text overwrites it.
    case 8: // backspace
        if (FCursor > 0)
            --FCursor;
        break;
    case 9: // tab
        for (int i = 0; i < TabWidth; ++i)
            PutCell(U' ', lines);
        break;
    case 10: // line feed
        CompleteLine(lines);
        break;
    case 13: // carriage return
        // The cells are kept, so shorter text written after a CR leaves the old tail showing.
        FCursor = 0;
        break;
    // Other control bytes and printable ASCII take a column as themselves; in byte mode so does
    // every byte from 0x80.
    default:
        PutCell(byte, lines);
        break;
    }
}

void TLineAssembler::FeedUtf8(unsigned char byte, QStringList &lines)
{
    if (FPendingCount > 0) {
        // Only the first trail byte has limits that depend on the lead; later ones need only be
        // 80..BF.
        const bool fits = FPendingCount == 1 ? SecondByteFits(FPending[0], byte)
                                             : (byte >= 0x80 && byte <= 0xBF);
        if (fits) {
            FPending[FPendingCount++] = byte;
            if (FPendingCount == FPendingNeed + 1) {
                // Example: E2 82 AC needs 2 trails; the lead mask 0x7F >> 3 = 0x0F leaves 0x2,
                // then (0x2 << 6 | 0x02) << 6 | 0x2C = 0x20AC.
                char32_t cp = FPending[0] & (0x7F >> (FPendingNeed + 1));
                for (int i = 1; i < FPendingCount; ++i)
                    cp = (cp << 6) | (FPending[i] & 0x3F);
                FPendingCount = 0;
                FPendingNeed = 0;
                PutCell(cp, lines);
            }
            return;
        }
        FlushBrokenSequence(lines);
        // The byte that broke the sequence starts afresh.
    }

    if (byte < 0x80) {
        Control(byte, lines);
        return;
    }
    const int trail = TrailCount(byte);
    if (trail < 0) {
        PutCell(ReplacementCharacter, lines);
        return;
    }
    FPending[0] = byte;
    FPendingCount = 1;
    FPendingNeed = trail;
}

void TLineAssembler::Feed(QByteArrayView piece, QStringList &lines)
{
    // Read as unsigned so that bytes from 0x80 compare as high values.
    const auto *data = reinterpret_cast<const unsigned char *>(piece.data());
    const qsizetype size = piece.size();
    // Byte mode never holds a pending character; each byte goes to Control.
    if (FDecoder) {
        for (qsizetype i = 0; i < size; ++i)
            Control(data[i], lines);
        return;
    }
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = data[i];
        // Fast path for plain printable ASCII outside a multi-byte character.
        if (FPendingCount == 0 && b >= 0x20 && b < 0x80)
            PutCell(b, lines);
        else
            FeedUtf8(b, lines);
    }
}

void TLineAssembler::Finish(QStringList &lines)
{
    // The broken sequence goes first so its replacement cells land on the last row before that row
    // is delivered.
    FlushBrokenSequence(lines);
    CompleteLine(lines);
}

QStringList TLineAssembler::Feed(QByteArrayView piece)
{
    QStringList lines;
    Feed(piece, lines);
    return lines;
}

QStringList TLineAssembler::Finish()
{
    QStringList lines;
    Finish(lines);
    return lines;
}
