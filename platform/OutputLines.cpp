/*
 * Turns the memo's long-output signals into list-model changes: appended lines become inserted
 * rows, dropped lines become removed rows at the start, and a long-output switch resets the model.
 * FCount is the model's own row count and can trail the memo's list, so every read checks both.
 * The selection is kept as an anchor and a cursor in rows and columns. Drops shift it, resets zero
 * it, and SetSelection re-draws the affected rows through the two selection roles. selectedText
 * and copy join the selected parts of the rows with line feeds.
 */
#include "platform/OutputLines.h"

#include "platform/OutputLinesAccessible.h"

#include <QClipboard>
#include <QGuiApplication>

TOutputLinesModel::TOutputLinesModel(QObject *parent) : QAbstractListModel(parent)
{
}

void TOutputLinesModel::SetMemo(TMemo *memo)
{
    // Passing the same memo again changes nothing and emits nothing.
    if (FMemo == memo)
        return;
    // Cuts every connection from the old memo to this model, so its later appends and drops no
    // longer change these rows.
    if (FMemo)
        FMemo->disconnect(this);
    FMemo = memo;
    if (FMemo) {
        connect(FMemo, &TMemo::longLinesAppended, this, &TOutputLinesModel::Appended);
        connect(FMemo, &TMemo::longLinesDropped, this, &TOutputLinesModel::Dropped);
        connect(FMemo, &TMemo::longOutputChanged, this, &TOutputLinesModel::Reset);
    }
    // Runs with a null memo too, which brings the count to zero.
    Reset();
    Q_EMIT memoChanged();
}

void TOutputLinesModel::SetView(QQuickItem *view)
{
    if (FView == view)
        return;
    // The old view is unregistered first, so assistive technology stops reaching this model
    // through it.
    if (FView)
        OutputLinesAccessible::Unregister(FView);
    FView = view;
    if (FView)
        OutputLinesAccessible::Register(FView, this);
    Q_EMIT viewChanged();
}

int TOutputLinesModel::LinesInMemo() const
{
    return FMemo ? int(FMemo->LongLines().size()) : 0;
}

QString TOutputLinesModel::Line(int row) const
{
    // Both bounds are checked because the memo's list may already be shorter or longer than the
    // rows the model reports; out of range gives an empty string.
    if (!FMemo || row < 0 || row >= FCount || size_t(row) >= FMemo->LongLines().size())
        return {};
    return FMemo->LongLines()[size_t(row)];
}

void TOutputLinesModel::Appended()
{
    const int lines = LinesInMemo();
    // The list only grows here, so a shorter list means the rows no longer match it and are
    // rebuilt by a reset.
    if (lines < FCount) {
        Reset();
        return;
    }
    if (lines == FCount)
        return;
    // Example: FCount 10 and 13 lines in the memo insert rows 10 to 12.
    beginInsertRows(QModelIndex(), FCount, lines - 1);
    FCount = lines;
    endInsertRows();
    Q_EMIT countChanged();
}

void TOutputLinesModel::Dropped(qsizetype count)
{
    // Capped at FCount because the model may report fewer rows than the memo dropped.
    const int rows = int(std::min<qsizetype>(count, FCount));
    if (rows <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, rows - 1);
    FCount -= rows;
    endRemoveRows();
    // The selection stays on the same text; what of it has gone is gone.
    auto shift = [rows](int &row, int &column) {
        // Example: after 3 rows are dropped, an anchor on row 5 moves to row 2, and a cursor on
        // row 1 falls to -2, so it becomes row 0, column 0.
        row -= rows;
        if (row < 0) {
            row = 0;
            column = 0;
        }
    };
    shift(FAnchorRow, FAnchorColumn);
    shift(FCursorRow, FCursorColumn);
    Q_EMIT countChanged();
    Q_EMIT selectionChanged();
}

void TOutputLinesModel::Reset()
{
    const int oldCount = FCount;
    beginResetModel();
    FCount = LinesInMemo();
    // Old positions refer to rows that the reset replaced, so the selection starts over, empty, at
    // the top.
    FAnchorRow = FAnchorColumn = FCursorRow = FCursorColumn = 0;
    endResetModel();
    if (FCount != oldCount)
        Q_EMIT countChanged();
    Q_EMIT selectionChanged();
}

bool TOutputLinesModel::HasSelection() const
{
    return FAnchorRow != FCursorRow || FAnchorColumn != FCursorColumn;
}

int TOutputLinesModel::lineLength(int row) const
{
    return int(Line(row).size());
}

// With no rows any request becomes row 0, column 0. Otherwise row 99 of 10 rows becomes row 9, and
// the column is then held within that row's length.
TOutputLinesModel::TPosition TOutputLinesModel::Clamp(int row, int column) const
{
    if (FCount == 0)
        return {};
    row = std::clamp(row, 0, FCount - 1);
    column = std::clamp(column, 0, lineLength(row));
    return {row, column};
}

void TOutputLinesModel::SetSelection(TPosition anchor, TPosition cursor)
{
    const TPosition oldAnchor{FAnchorRow, FAnchorColumn};
    const TPosition oldCursor{FCursorRow, FCursorColumn};
    if (anchor == oldAnchor && cursor == oldCursor)
        return;
    FAnchorRow = anchor.row;
    FAnchorColumn = anchor.column;
    FCursorRow = cursor.row;
    FCursorColumn = cursor.column;
    // Every row that was or is selected draws again.
    const int first = std::min({oldAnchor.row, oldCursor.row, anchor.row, cursor.row});
    const int last = std::max({oldAnchor.row, oldCursor.row, anchor.row, cursor.row});
    if (FCount > 0)
        Q_EMIT dataChanged(index(std::max(0, first)), index(std::min(last, FCount - 1)),
                           {SelectionFromRole, SelectionToRole});
    Q_EMIT selectionChanged();
}

void TOutputLinesModel::moveCursor(int row, int column, bool keepAnchor)
{
    const TPosition cursor = Clamp(row, column);
    // The kept anchor is used as stored; only the cursor is clamped.
    SetSelection(keepAnchor ? TPosition{FAnchorRow, FAnchorColumn} : cursor, cursor);
}

void TOutputLinesModel::select(int anchorRow, int anchorColumn, int row, int column)
{
    SetSelection(Clamp(anchorRow, anchorColumn), Clamp(row, column));
}

void TOutputLinesModel::selectAll()
{
    if (FCount == 0)
        return;
    // Runs from the start of the first row to the end of the last.
    SetSelection({0, 0}, {FCount - 1, lineLength(FCount - 1)});
}

void TOutputLinesModel::clearSelection()
{
    // Collapses the anchor onto the cursor, so the cursor stays where it was.
    SetSelection({FCursorRow, FCursorColumn}, {FCursorRow, FCursorColumn});
}

QString TOutputLinesModel::selectedText() const
{
    if (!HasSelection())
        return {};
    TPosition from{FAnchorRow, FAnchorColumn};
    TPosition to{FCursorRow, FCursorColumn};
    // The anchor may lie after the cursor; ordering them makes from the earlier position.
    if (to < from)
        std::swap(from, to);
    if (from.row == to.row)
        return Line(from.row).mid(from.column, to.column - from.column);
    // Example: from (1,3) to (3,2) gives row 1 from column 3, a line feed, all of row 2, a line
    // feed, then the first 2 characters of row 3.
    QString text = Line(from.row).mid(from.column);
    for (int row = from.row + 1; row < to.row; ++row) {
        text += QLatin1Char('\n');
        text += Line(row);
    }
    text += QLatin1Char('\n');
    text += Line(to.row).left(to.column);
    return text;
}

bool TOutputLinesModel::copy() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // QGuiApplication::clipboard() is checked for null before it is used.
    if (!clipboard || !HasSelection())
        return false;
    clipboard->setText(selectedText());
    return true;
}

int TOutputLinesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent index has no child rows.
    return parent.isValid() ? 0 : FCount;
}

QVariant TOutputLinesModel::data(const QModelIndex &index, int role) const
{
    // The memo may already have dropped rows the model still reports until
    // its reset arrives.
    if (!FMemo || !index.isValid() || index.row() >= FCount || size_t(index.row()) >= FMemo->LongLines().size())
        return {};
    const int row = index.row();
    switch (role) {
    case LineRole:
        return FMemo->LongLines()[size_t(row)];
    case SelectionFromRole:
    case SelectionToRole: {
        TPosition from{FAnchorRow, FAnchorColumn};
        TPosition to{FCursorRow, FCursorColumn};
        if (to < from)
            std::swap(from, to);
        // -1 marks a row outside the selection, or an empty selection.
        if (from == to || row < from.row || row > to.row)
            return -1;
        if (role == SelectionFromRole)
            return row == from.row ? from.column : 0;
        // Inner rows are selected in full: from 0 to the line's length. Example: a selection from
        // (2,4) to (5,1) gives row 2 the span 4 to its end, and row 5 the span 0 to 1.
        return row == to.row ? to.column : int(FMemo->LongLines()[size_t(row)].size());
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> TOutputLinesModel::roleNames() const
{
    // The names under which QML delegates read the roles.
    return {{LineRole, "line"}, {SelectionFromRole, "selectionFrom"}, {SelectionToRole, "selectionTo"}};
}
