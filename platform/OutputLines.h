#pragma once

#include "platform/Memo.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The long output of a panel (TMemo::LongLines) as a list model, so a view
// that only builds the rows on screen can show it. Lines added at the end
// become new rows, lines dropped at the start leave; the model is reset when
// the panel leaves or enters its long-output state.
//
// The model also holds the view's text selection, from an anchor to a cursor
// (row and column each), so a selection may span rows the view has never
// built, and copies it to the clipboard.
class TOutputLinesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TMemo *memo READ Memo WRITE SetMemo NOTIFY memoChanged)
    Q_PROPERTY(int count READ Count NOTIFY countChanged)
    Q_PROPERTY(bool hasSelection READ HasSelection NOTIFY selectionChanged)
    Q_PROPERTY(int cursorRow READ CursorRow NOTIFY selectionChanged)
    Q_PROPERTY(int cursorColumn READ CursorColumn NOTIFY selectionChanged)
    // The view that shows the lines: assistive technology reads the whole
    // text through it, the rows it has not built included.
    Q_PROPERTY(QQuickItem *view READ View WRITE SetView NOTIFY viewChanged)

public:
    enum TRole { LineRole = Qt::DisplayRole, SelectionFromRole = Qt::UserRole, SelectionToRole };

    explicit TOutputLinesModel(QObject *parent = nullptr);

    TMemo *Memo() const { return FMemo; }
    void SetMemo(TMemo *memo);
    int Count() const { return FCount; }

    bool HasSelection() const;
    int CursorRow() const { return FCursorRow; }
    int CursorColumn() const { return FCursorColumn; }
    int AnchorRow() const { return FAnchorRow; }
    int AnchorColumn() const { return FAnchorColumn; }
    QQuickItem *View() const { return FView; }
    void SetView(QQuickItem *view);

    // Moves the cursor to a row and column (clamped to the text); with
    // keepAnchor the selection then runs from the anchor to it, otherwise
    // the anchor moves along and nothing is selected.
    Q_INVOKABLE void moveCursor(int row, int column, bool keepAnchor);
    Q_INVOKABLE void select(int anchorRow, int anchorColumn, int row, int column);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();
    // Length of a row's text (0 for a row that does not exist).
    Q_INVOKABLE int lineLength(int row) const;
    // The selected text, its lines joined by line feeds.
    Q_INVOKABLE QString selectedText() const;
    // Puts the selected text on the clipboard; false when nothing is selected
    // or there is no clipboard.
    Q_INVOKABLE bool copy() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void memoChanged();
    void viewChanged();
    void countChanged();
    void selectionChanged();

private:
    struct TPosition
    {
        int row = 0;
        int column = 0;
        bool operator<(const TPosition &o) const { return row < o.row || (row == o.row && column < o.column); }
        bool operator==(const TPosition &o) const = default;
    };

    int LinesInMemo() const;
    QString Line(int row) const;
    TPosition Clamp(int row, int column) const;
    void SetSelection(TPosition anchor, TPosition cursor);
    void Appended();
    void Dropped(qsizetype count);
    void Reset();

    QPointer<TMemo> FMemo;
    QPointer<QQuickItem> FView;
    int FCount = 0;
    int FAnchorRow = 0;
    int FAnchorColumn = 0;
    int FCursorRow = 0;
    int FCursorColumn = 0;
};
