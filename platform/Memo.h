#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QQuickTextDocument>

#include <bitset>
#include <deque>
#include <optional>

class QTextDocument;

// The text behind a multi-line panel. Lines are added as plain text, never
// interpreted as markup. The panel's QML text area attaches its document so
// what the user sees and edits is this text.
//
// Long output: once the panel would hold more than LongOutputLines lines or
// LongOutputCharacters characters (0: never), its lines move out of the
// document into a plain list and stay there until the panel is cleared. A
// text document costs about as much per change as it is long, so a flood of
// output is kept out of it; the view then shows the list (read-only, still
// selectable) instead of the text area. The list keeps the last KeptLines
// lines and at most KeptCharacters characters; older lines are dropped and
// counted in DroppedLines, so output that never ends takes bounded memory.
class TMemo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a form")
    Q_PROPERTY(int LongOutputLines READ LongOutputLines WRITE SetLongOutputLines NOTIFY longOutputLinesChanged)
    Q_PROPERTY(int LongOutputCharacters READ LongOutputCharacters WRITE SetLongOutputCharacters NOTIFY
                   longOutputCharactersChanged)
    Q_PROPERTY(bool LongOutput READ LongOutput NOTIFY longOutputChanged)
    // A count that may pass 2^31 with output that never ends.
    Q_PROPERTY(double DroppedLines READ DroppedLinesCount NOTIFY droppedLinesChanged)

public:
    static constexpr qsizetype KeptLines = 250000;
    static constexpr qsizetype KeptCharacters = 16 * 1024 * 1024;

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
    int LongOutputCharacters() const { return FLongOutputCharacters; }
    void SetLongOutputCharacters(int characters);
    bool LongOutput() const { return FLongOutput; }
    // Lines dropped from the start of the long output since the last Clear().
    qint64 DroppedLines() const { return FDroppedLines; }
    double DroppedLinesCount() const { return double(FDroppedLines); }
    // The lines while LongOutput is set; empty otherwise.
    const std::deque<QString> &LongLines() const { return FLongLines; }

Q_SIGNALS:
    void changed();
    void longOutputLinesChanged();
    void longOutputCharactersChanged();
    void droppedLinesChanged();
    // LongOutput turned on or off; LongLines() was replaced as a whole.
    void longOutputChanged();
    // Lines were removed from the start of LongLines().
    void longLinesDropped(qsizetype count);
    // Lines were added at the end of LongLines().
    void longLinesAppended();

private:
    QTextDocument *Document() const;
    int DocumentLineCount() const;
    // Moves waiting lines into the text or the list, as far as a short slice
    // of time allows; the rest follow on later passes of the event loop.
    void Publish();
    // A character of a script the line holds and the panel has not laid out.
    std::optional<QString> NewScript(const QString &line) const;
    // Lays out a character of a script once, which loads its fonts.
    void LayOutScript(const QString &sample);
    // Counts the waiting lines, from the first, whose scripts are all laid
    // out; true when that is all of them.
    bool ScanReady();
    QStringList TakeWaiting(qsizetype count);
    bool PastDocumentBounds() const;
    void SwitchToLongOutput();
    void InsertIntoDocument(const QStringList &lines);
    void AppendLongLines(const QStringList &lines);
    // Drops the oldest lines beyond the bounds; returns how many.
    qsizetype KeepBounds();

    QTextDocument *FOwnDocument;
    QPointer<QTextDocument> FAttached;
    bool FHasLines = false;
    // Lines taken but not yet in the text or the list (the panel shows them
    // a moment later); counted in Lines() already. The first FReadyLines of
    // them hold only scripts laid out before.
    QStringList FWaiting;
    qsizetype FWaitingCharacters = 0;
    qsizetype FReadyLines = 0;
    bool FPublishScheduled = false;
    QElapsedTimer FSinceScript;
    std::bitset<QChar::ScriptCount> FLaidOutScripts;
    int FLongOutputLines = 0;
    int FLongOutputCharacters = 0;
    bool FLongOutput = false;
    // Lines leave at the front as they arrive at the back.
    std::deque<QString> FLongLines;
    qsizetype FLongCharacters = 0;
    qint64 FDroppedLines = 0;
};
