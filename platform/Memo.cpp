#include "platform/Memo.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// QTextDocument ends a block at these, so inside a line they would silently
// split it in two.
constexpr char16_t BeginningOfFrame = 0xFDD0;
constexpr char16_t EndOfFrame = 0xFDD1;

// One line of the panel: a character the text would show as a break becomes a
// space, a frame mark (a noncharacter) the replacement character. What the
// panel then shows is exactly this text, and so is what a copy holds.
QString OneLine(QString line)
{
    for (QChar &ch : line) {
        switch (ch.unicode()) {
        case u'\n':
        case u'\r':
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            ch = QLatin1Char(' ');
            break;
        case BeginningOfFrame:
        case EndOfFrame:
            ch = QChar::ReplacementCharacter;
            break;
        default:
            break;
        }
    }
    return line;
}
} // namespace

TMemo::TMemo(QObject *parent) : QObject(parent), FOwnDocument(new QTextDocument(this))
{
}

TMemo::~TMemo() = default;

QTextDocument *TMemo::Document() const
{
    return FAttached ? FAttached.data() : FOwnDocument;
}

void TMemo::Attach(QQuickTextDocument *document)
{
    if (!document || !document->textDocument())
        return;
    QTextDocument *target = document->textDocument();
    if (target == FAttached)
        return;
    const QString text = Document()->toPlainText();
    FAttached = target;
    target->setPlainText(text);
    connect(target, &QTextDocument::contentsChanged, this, [this] {
        if (!Document()->isEmpty())
            FHasLines = true;
        Q_EMIT changed();
    });
}

int TMemo::DocumentLineCount() const
{
    const QTextDocument *doc = Document();
    return doc->isEmpty() && !FHasLines ? 0 : doc->blockCount();
}

QStringList TMemo::Lines() const
{
    if (FLongOutput)
        return FLongLines;
    QTextDocument *doc = Document();
    if (doc->isEmpty() && !FHasLines)
        return {};
    QStringList lines;
    lines.reserve(doc->blockCount());
    // A line break typed inside a block (Shift+Enter) shows as a break, so it
    // is one here too.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        lines.append(block.text().split(QChar::LineSeparator));
    return lines;
}

int TMemo::LineCount() const
{
    return FLongOutput ? int(FLongLines.size()) : int(Lines().size());
}

QString TMemo::Text() const
{
    return Lines().join(QLatin1Char('\n'));
}

void TMemo::Append(const QString &line)
{
    AppendLines(QStringList{line});
}

void TMemo::AppendLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;

    if (!FLongOutput) {
        qsizetype incoming = 0;
        for (const QString &line : lines)
            incoming += line.size() + 1;
        const bool tooManyLines = FLongOutputLines > 0 && DocumentLineCount() + lines.size() > FLongOutputLines;
        const bool tooMuchText =
            FLongOutputCharacters > 0 && Document()->characterCount() + incoming > FLongOutputCharacters;
        if (tooManyLines || tooMuchText) {
            // From here on the lines live in the list; the document is emptied
            // so it costs nothing while the list is shown.
            const QStringList earlier = Lines();
            FLongLines.clear();
            FLongCharacters = 0;
            FLongOutput = true;
            for (const QString &line : earlier) {
                FLongCharacters += line.size();
                FLongLines.append(line);
            }
            for (const QString &line : lines) {
                FLongLines.append(OneLine(line));
                FLongCharacters += line.size();
            }
            KeepBounds();
            Document()->clear();
            FHasLines = false;
            Q_EMIT longOutputChanged();
            Q_EMIT changed();
            return;
        }
    }

    if (FLongOutput) {
        AppendLongLines(lines);
        return;
    }

    QStringList plain;
    plain.reserve(lines.size());
    for (const QString &line : lines)
        plain.append(OneLine(line));

    QTextDocument *doc = Document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    const bool first = doc->isEmpty() && !FHasLines;
    FHasLines = true;
    // One edit: the text area relayouts and recounts its lines once.
    cursor.beginEditBlock();
    if (!first)
        cursor.insertBlock();
    cursor.insertText(plain.join(QLatin1Char('\n')));
    cursor.endEditBlock();
    Q_EMIT changed();
}

void TMemo::AppendLongLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        FLongLines.append(OneLine(line));
        FLongCharacters += line.size();
    }
    const qsizetype dropped = KeepBounds();
    if (dropped > 0)
        Q_EMIT longLinesDropped(dropped);
    Q_EMIT longLinesAppended();
    Q_EMIT changed();
}

qsizetype TMemo::KeepBounds()
{
    qsizetype drop = 0;
    qsizetype characters = FLongCharacters;
    const qsizetype count = FLongLines.size();
    while (drop < count && (count - drop > KeptLines || characters > KeptCharacters)) {
        characters -= FLongLines.at(drop).size();
        ++drop;
    }
    if (drop == 0)
        return 0;
    FLongLines.remove(0, drop);
    FLongCharacters = characters;
    FDroppedLines += drop;
    Q_EMIT droppedLinesChanged();
    return drop;
}

void TMemo::Clear()
{
    Document()->clear();
    FHasLines = false;
    if (FDroppedLines != 0) {
        FDroppedLines = 0;
        Q_EMIT droppedLinesChanged();
    }
    if (FLongOutput) {
        FLongOutput = false;
        FLongLines = {};
        FLongCharacters = 0;
        Q_EMIT longOutputChanged();
    }
    Q_EMIT changed();
}

void TMemo::SetLongOutputLines(int lines)
{
    lines = std::max(0, lines);
    if (lines == FLongOutputLines)
        return;
    FLongOutputLines = lines;
    Q_EMIT longOutputLinesChanged();
}

void TMemo::SetLongOutputCharacters(int characters)
{
    characters = std::max(0, characters);
    if (characters == FLongOutputCharacters)
        return;
    FLongOutputCharacters = characters;
    Q_EMIT longOutputCharactersChanged();
}
