#include "platform/Memo.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TMemo::TMemo(QObject *parent) : QObject(parent), FOwnDocument(new QTextDocument(this)) {}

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

QStringList TMemo::Lines() const
{
    QTextDocument *doc = Document();
    if (doc->isEmpty() && !FHasLines)
        return {};
    QStringList lines;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

QString TMemo::Text() const
{
    return Lines().join(QLatin1Char('\n'));
}

void TMemo::Append(const QString &line)
{
    QTextDocument *doc = Document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    const bool first = doc->isEmpty() && !FHasLines;
    FHasLines = true;
    if (!first)
        cursor.insertBlock();
    // Line separators inside the text would silently split the line.
    QString plain = line;
    plain.replace(QChar::LineSeparator, QLatin1Char(' ')).replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    cursor.insertText(plain);
    Q_EMIT changed();
}

void TMemo::Clear()
{
    Document()->clear();
    FHasLines = false;
    Q_EMIT changed();
}
