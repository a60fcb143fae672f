#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QQuickTextDocument>
class QTextDocument;

// The text behind a multi-line panel. Lines are added as plain text, never
// interpreted as markup. The panel's QML text area attaches its document so
// what the user sees and edits is this text.
//
// Long output: once the panel would hold more than LongOutputLines lines (0:
// never), its lines move out of the document into a plain list and stay there
// until the panel is cleared. A text document costs about as much per change
// as it is long, so a flood of output is kept out of it; the view then shows
// the list (read-only) instead of the text area.
class TMemo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a form")
    Q_PROPERTY(int LongOutputLines READ LongOutputLines WRITE SetLongOutputLines NOTIFY longOutputLinesChanged)
    Q_PROPERTY(bool LongOutput READ LongOutput NOTIFY longOutputChanged)

public:
    explicit TMemo(QObject *parent = nullptr);
    ~TMemo() override;

    Q_INVOKABLE void Attach(QQuickTextDocument *document);

    QStringList Lines() const;
    int LineCount() const;
    QString Text() const;
    void Append(const QString &line);
    // Adds several lines as one change of the panel.
    void AppendLines(const QStringList &lines);
    void Clear();

    int LongOutputLines() const { return FLongOutputLines; }
    void SetLongOutputLines(int lines);
    bool LongOutput() const { return FLongOutput; }
    // The lines while LongOutput is set; empty otherwise.
    const QStringList &LongLines() const { return FLongLines; }

Q_SIGNALS:
    void changed();
    void longOutputLinesChanged();
    // LongOutput turned on or off; LongLines() was replaced as a whole.
    void longOutputChanged();
    // Lines were added at the end of LongLines().
    void longLinesAppended();

private:
    QTextDocument *Document() const;
    int DocumentLineCount() const;

    QTextDocument *FOwnDocument;
    QPointer<QTextDocument> FAttached;
    bool FHasLines = false;
    int FLongOutputLines = 0;
    bool FLongOutput = false;
    QStringList FLongLines;
};
