#include "network/Network.OutputLines.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>

TOutputLinesModel::TOutputLinesModel(QObject *parent) : QAbstractListModel(parent) {}

void TOutputLinesModel::SetDocument(QQuickTextDocument *document)
{
    if (FDocument == document)
        return;
    FDocument = document;
    SetTextDocument(document ? document->textDocument() : nullptr);
    Q_EMIT documentChanged();
}

void TOutputLinesModel::SetTextDocument(QTextDocument *document)
{
    beginResetModel();
    if (FText)
        FText->disconnect(this);
    FText = document;
    if (FText) {
        // A document reports its changes only once it has a layout.
        FText->documentLayout();
        connect(FText, &QTextDocument::contentsChange, this, &TOutputLinesModel::ContentsChange);
    }
    FCount = LinesInDocument();
    endResetModel();
    Q_EMIT countChanged();
}

int TOutputLinesModel::LinesInDocument() const
{
    if (!FText || FText->isEmpty())
        return 0;
    return FText->blockCount();
}

void TOutputLinesModel::ContentsChange(int position, int removed, int added)
{
    Q_UNUSED(added);
    const int lines = LinesInDocument();
    const int oldCount = FCount;
    // Text added at the end: the old last line may have grown, new lines follow.
    const bool appended = removed == 0 && oldCount > 0 && lines >= oldCount
                          && position >= FText->findBlockByNumber(oldCount - 1).position();
    if (appended) {
        if (lines > oldCount) {
            beginInsertRows(QModelIndex(), oldCount, lines - 1);
            FCount = lines;
            endInsertRows();
        }
        const QModelIndex last = index(oldCount - 1);
        Q_EMIT dataChanged(last, last);
    } else if (removed == 0 && oldCount == 0) {
        if (lines > 0) {
            beginInsertRows(QModelIndex(), 0, lines - 1);
            FCount = lines;
            endInsertRows();
        }
    } else {
        beginResetModel();
        FCount = lines;
        endResetModel();
    }
    if (FCount != oldCount)
        Q_EMIT countChanged();
}

int TOutputLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FCount;
}

QVariant TOutputLinesModel::data(const QModelIndex &index, int role) const
{
    if (!FText || !index.isValid() || index.row() >= FCount || role != Qt::DisplayRole)
        return {};
    return FText->findBlockByNumber(index.row()).text();
}

QHash<int, QByteArray> TOutputLinesModel::roleNames() const
{
    return {{Qt::DisplayRole, "line"}};
}
