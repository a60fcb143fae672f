#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Turns the raw bytes a console program writes into the lines a text panel
// shows, the way a console would render them on one row:
//  - NUL and BEL are spaces; backspace moves one column left (never below 0);
//  - tab writes eight spaces (no tab stops); carriage return goes back to
//    column 0 and later text overwrites, leaving the tail of a longer line;
//  - line feed completes the line; empty lines are never delivered;
//  - input may be split anywhere, even inside a character or a CR LF pair;
//  - Finish() delivers a last line that never got its line feed;
//  - a line longer than MaxColumns columns is delivered in pieces of
//    MaxColumns: the next column starts a new line, as if a line feed had
//    come (a carriage return then goes back to the start of that piece).
//    This bounds what the assembler keeps and what a panel has to lay out
//    however long a line, or output without any line feed, runs.
//
// Columns. In UTF-8 mode a column holds one whole character, so a backspace or
// an overwrite never splits a multi-byte character; each byte that is not part
// of a valid character takes a column of its own and shows as U+FFFD (nothing
// is dropped). In byte mode a column is one byte, and a completed line is
// decoded by the given code-page decoder.
class TLineAssembler
{
public:
    static constexpr size_t MaxColumns = 4096;

    using TByteDecoder = std::function<QString(QByteArrayView bytes)>;

    // UTF-8 columns.
    TLineAssembler();
    // One byte per column, decoded per line by `decoder`.
    explicit TLineAssembler(TByteDecoder decoder);

    // Adds one piece of output; completed non-empty lines go to `lines`.
    void Feed(QByteArrayView piece, QStringList &lines);
    // The output has ended: the pending line, if not empty, goes to `lines`.
    void Finish(QStringList &lines);

    // Convenience for callers that want the lines back.
    QStringList Feed(QByteArrayView piece);
    QStringList Finish();

private:
    void PutCell(char32_t cell, QStringList &lines);
    void CompleteLine(QStringList &lines);
    void FlushBrokenSequence(QStringList &lines);
    void FeedUtf8(unsigned char byte, QStringList &lines);
    void Control(unsigned char byte, QStringList &lines);

    TByteDecoder FDecoder; // empty: UTF-8 mode
    std::vector<char32_t> FCells;
    size_t FCursor = 0;

    // UTF-8 mode: the bytes of a character not yet complete.
    unsigned char FPending[4] = {};
    int FPendingCount = 0;
    int FPendingNeed = 0;
};
