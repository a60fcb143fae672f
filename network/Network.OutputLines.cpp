/*
 * Keeps FCount, the row count the view has been told, in step with the memo's LongLines. Appends
 * become row insertions, anything else a full reset, and count changes are signalled.
 */
#include "network/Network.OutputLines.h"

TOutputLinesModel::TOutputLinesModel(QObject *parent) : QAbstractListModel(parent)
{
}

// Every connection from the old memo to this model is dropped before the new one is wired; the
// reset then brings FCount to the new memo's line count, or 0 without a memo.
void TOutputLinesModel::SetMemo(TMemo *memo)
{
    if (FMemo == memo)
        return;
    if (FMemo)
        FMemo->disconnect(this);
    FMemo = memo;
    if (FMemo) {
        connect(FMemo, &TMemo::longLinesAppended, this, &TOutputLinesModel::Appended);
        connect(FMemo, &TMemo::longOutputChanged, this, &TOutputLinesModel::Reset);
    }
    Reset();
    Q_EMIT memoChanged();
}

int TOutputLinesModel::LinesInMemo() const
{
    return FMemo ? int(FMemo->LongLines().size()) : 0;
}

// Only growth is an insert: with FCount 10 and 13 lines, rows 10 to 12 are inserted. Fewer lines
// than reported means the memo dropped some, so the whole model resets.
void TOutputLinesModel::Appended()
{
    const int lines = LinesInMemo();
    if (lines < FCount) {
        Reset();
        return;
    }
    if (lines == FCount)
        return;
    beginInsertRows(QModelIndex(), FCount, lines - 1);
    FCount = lines;
    endInsertRows();
    Q_EMIT countChanged();
}

void TOutputLinesModel::Reset()
{
    const int oldCount = FCount;
    beginResetModel();
    FCount = LinesInMemo();
    endResetModel();
    // The reset is always announced, but countChanged only when the number differs.
    if (FCount != oldCount)
        Q_EMIT countChanged();
}

int TOutputLinesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : FCount;
}

QVariant TOutputLinesModel::data(const QModelIndex &index, int role) const
{
    // The memo may already have dropped rows the model still reports until
    // its reset arrives.
    if (!FMemo || !index.isValid() || role != Qt::DisplayRole || index.row() >= FCount ||
        index.row() >= FMemo->LongLines().size())
        return {};
    return FMemo->LongLines().at(index.row());
}

QHash<int, QByteArray> TOutputLinesModel::roleNames() const
{
    return {{Qt::DisplayRole, "line"}};
}
