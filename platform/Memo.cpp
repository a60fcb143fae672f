#include "platform/Memo.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Line separators inside a line would silently split it.
QString OneLine(QString line)
{
    return line.replace(QChar::LineSeparator, QLatin1Char(' ')).replace(QChar::ParagraphSeparator, QLatin1Char(' '));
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
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

int TMemo::LineCount() const
{
    return FLongOutput ? int(FLongLines.size()) : DocumentLineCount();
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

    if (!FLongOutput && FLongOutputLines > 0 && DocumentLineCount() + lines.size() > FLongOutputLines) {
        // From here on the lines live in the list; the document is emptied so
        // it costs nothing while the list is shown.
        QStringList all = Lines();
        all.reserve(all.size() + lines.size());
        for (const QString &line : lines)
            all.append(OneLine(line));
        FLongLines = std::move(all);
        FLongOutput = true;
        Document()->clear();
        FHasLines = false;
        Q_EMIT longOutputChanged();
        Q_EMIT changed();
        return;
    }

    if (FLongOutput) {
        for (const QString &line : lines)
            FLongLines.append(OneLine(line));
        Q_EMIT longLinesAppended();
        Q_EMIT changed();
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

void TMemo::Clear()
{
    Document()->clear();
    FHasLines = false;
    if (FLongOutput) {
        FLongOutput = false;
        FLongLines = {};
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
