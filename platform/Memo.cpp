#include "platform/Memo.h"

#include <QElapsedTimer>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace {
// QTextDocument ends a block at these, so inside a line they would silently
// split it in two.
constexpr char16_t BeginningOfFrame = 0xFDD0;
constexpr char16_t EndOfFrame = 0xFDD1;

// What a character the text would take as a break shows instead; itself
// for any other.
QChar Shown(QChar ch)
{
    switch (ch.unicode()) {
    case u'\n':
    case u'\r':
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
        return QLatin1Char(' ');
    case BeginningOfFrame:
    case EndOfFrame:
        return QChar::ReplacementCharacter;
    default:
        return ch;
    }
}

// One line of the panel: a character the text would show as a break becomes a
// space, a frame mark (a noncharacter) the replacement character. What the
// panel then shows is exactly this text, and so is what a copy holds. A line
// without any is shared, not copied.
QString OneLine(const QString &line)
{
    const auto first = std::find_if(line.begin(), line.end(), [](QChar ch) { return Shown(ch) != ch; });
    if (first == line.end())
        return line;
    QString shown = line;
    for (qsizetype i = first - line.begin(); i < shown.size(); ++i)
        shown[i] = Shown(shown[i]);
    return shown;
}

// How long the panel lays out new text in one go before the rest waits for
// the next pass of the event loop, how much goes into the text at a time,
// and how far apart scripts new to the panel are laid out.
constexpr qint64 SliceMs = 6;
constexpr qsizetype DocumentPieceCharacters = 2048;
constexpr qint64 ScriptGapMs = 16;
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
    QStringList lines;
    if (FLongOutput) {
        lines.reserve(qsizetype(FLongLines.size()) + FWaiting.size());
        lines.append(QStringList(FLongLines.begin(), FLongLines.end()));
        lines.append(FWaiting);
        return lines;
    }
    QTextDocument *doc = Document();
    if (!doc->isEmpty() || FHasLines) {
        lines.reserve(doc->blockCount() + FWaiting.size());
        // A line break typed inside a block (Shift+Enter) shows as a break, so
        // it is one here too.
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            lines.append(block.text().split(QChar::LineSeparator));
    }
    lines.append(FWaiting);
    return lines;
}

int TMemo::LineCount() const
{
    return FLongOutput ? int(qsizetype(FLongLines.size()) + FWaiting.size()) : int(Lines().size());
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
    for (const QString &line : lines) {
        FWaiting.append(OneLine(line));
        FWaitingCharacters += line.size() + 1;
    }
    // Behind a backlog the lines wait their turn: the pass already planned
    // takes them, so one pass of the event loop never lays out twice.
    if (!FPublishScheduled)
        Publish();
}

std::optional<QString> TMemo::NewScript(const QString &line) const
{
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (line.at(at).unicode() < 0x80)
            continue;
        char32_t character = line.at(at).unicode();
        qsizetype length = 1;
        if (line.at(at).isHighSurrogate() && at + 1 < line.size() && line.at(at + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(line.at(at), line.at(at + 1));
            length = 2;
        }
        // Common and inherited characters take the script of their neighbours.
        const QChar::Script script = QChar::script(character);
        if (script > QChar::Script_Common && !FLaidOutScripts.test(script))
            return line.mid(at, length);
        at += length - 1;
    }
    return std::nullopt;
}

void TMemo::LayOutScript(const QString &sample)
{
    QTextLayout layout(sample, Document()->defaultFont());
    layout.beginLayout();
    layout.createLine().setLineWidth(1000);
    layout.endLayout();
    FLaidOutScripts.set(QChar::script(sample.toUcs4().value(0)));
}

bool TMemo::ScanReady()
{
    // A backlog this large is shown as it is rather than held any longer.
    if (FWaitingCharacters > KeptCharacters / 4)
        FReadyLines = FWaiting.size();
    while (FReadyLines < FWaiting.size() && !NewScript(FWaiting.at(FReadyLines)))
        ++FReadyLines;
    return FReadyLines == FWaiting.size();
}

QStringList TMemo::TakeWaiting(qsizetype count)
{
    QStringList taken;
    if (count == FWaiting.size()) {
        taken.swap(FWaiting);
    } else {
        taken = FWaiting.mid(0, count);
        FWaiting.remove(0, count);
    }
    FReadyLines -= count;
    for (const QString &line : std::as_const(taken))
        FWaitingCharacters -= line.size() + 1;
    return taken;
}

void TMemo::Publish()
{
    // Lines reach the text (or the list) once the fonts of their scripts are
    // loaded. A script laid out for the first time loads them: for most
    // scripts the fallback fonts, where no font has it after trying every
    // font of the system, up to tens of milliseconds for each script, and
    // random bytes bring dozens of scripts in one line. Those scripts are
    // laid out alone, at most one in a pass of the event loop and some time
    // apart; the text takes its lines a piece at a time (its layout costs as
    // much as the text is long, and far more for scripts that need shaping)
    // until the slice of time is used. The list takes ready lines at once:
    // it lays out only the rows on screen. Lines() holds everything taken.
    QElapsedTimer clock;
    clock.start();
    bool worked = false;
    bool published = false;
    qint64 wait = 0;
    while (!FWaiting.isEmpty()) {
        ScanReady();
        if (!FLongOutput && PastDocumentBounds()) {
            SwitchToLongOutput();
            published = true;
            continue;
        }
        if (FLongOutput && FReadyLines > 0) {
            AppendLongLines(TakeWaiting(FReadyLines));
            continue;
        }
        if (worked && clock.elapsed() >= SliceMs)
            break;
        if (FReadyLines == 0) {
            if (FSinceScript.isValid() && FSinceScript.elapsed() < ScriptGapMs) {
                wait = ScriptGapMs - FSinceScript.elapsed();
                break;
            }
            LayOutScript(*NewScript(FWaiting.first()));
            FSinceScript.start();
            break;
        }
        worked = true;
        qsizetype count = 0;
        qsizetype characters = 0;
        while (count < FReadyLines && (count == 0 || characters < DocumentPieceCharacters))
            characters += FWaiting.at(count++).size() + 1;
        InsertIntoDocument(TakeWaiting(count));
        published = true;
    }
    if (!FWaiting.isEmpty() && !FPublishScheduled) {
        FPublishScheduled = true;
        QTimer::singleShot(int(wait), this, [this] {
            FPublishScheduled = false;
            Publish();
        });
    }
    if (published && !FLongOutput)
        Q_EMIT changed();
}

bool TMemo::PastDocumentBounds() const
{
    const bool tooManyLines = FLongOutputLines > 0 && DocumentLineCount() + FWaiting.size() > FLongOutputLines;
    const bool tooMuchText =
        FLongOutputCharacters > 0 && Document()->characterCount() + FWaitingCharacters > FLongOutputCharacters;
    return tooManyLines || tooMuchText;
}

void TMemo::SwitchToLongOutput()
{
    // From here on the lines live in the list; the document is emptied so it
    // costs nothing while the list is shown. Lines still waiting for their
    // fonts follow when they are ready.
    QStringList lines;
    QTextDocument *doc = Document();
    if (!doc->isEmpty() || FHasLines) {
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            lines.append(block.text().split(QChar::LineSeparator));
    }
    lines.append(TakeWaiting(FReadyLines));
    FLongLines.clear();
    FLongCharacters = 0;
    FLongOutput = true;
    for (const QString &line : std::as_const(lines)) {
        FLongCharacters += line.size();
        FLongLines.push_back(line);
    }
    KeepBounds();
    doc->clear();
    FHasLines = false;
    Q_EMIT longOutputChanged();
    Q_EMIT changed();
}

void TMemo::InsertIntoDocument(const QStringList &lines)
{
    QTextDocument *doc = Document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    const bool first = doc->isEmpty() && !FHasLines;
    FHasLines = true;
    // One edit: the text area relayouts and recounts its lines once.
    cursor.beginEditBlock();
    if (!first)
        cursor.insertBlock();
    cursor.insertText(lines.join(QLatin1Char('\n')));
    cursor.endEditBlock();
}

void TMemo::AppendLongLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        FLongLines.push_back(line);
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
    const qsizetype count = qsizetype(FLongLines.size());
    while (drop < count && (count - drop > KeptLines || characters > KeptCharacters)) {
        characters -= FLongLines[size_t(drop)].size();
        ++drop;
    }
    if (drop == 0)
        return 0;
    FLongLines.erase(FLongLines.begin(), FLongLines.begin() + drop);
    FLongCharacters = characters;
    FDroppedLines += drop;
    Q_EMIT droppedLinesChanged();
    return drop;
}

void TMemo::Clear()
{
    Document()->clear();
    FHasLines = false;
    FWaiting.clear();
    FWaitingCharacters = 0;
    FReadyLines = 0;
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
