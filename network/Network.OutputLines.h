#pragma once

#include "platform/Memo.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The long output of a panel (TMemo::LongLines) as a list model, so a view
// that only builds the rows on screen can show it. Lines added at the end
// become new rows; the model is reset when the panel leaves or enters its
// long-output state.
class TOutputLinesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TMemo *memo READ Memo WRITE SetMemo NOTIFY memoChanged)
    Q_PROPERTY(int count READ Count NOTIFY countChanged)

public:
    explicit TOutputLinesModel(QObject *parent = nullptr);

    TMemo *Memo() const { return FMemo; }
    void SetMemo(TMemo *memo);
    int Count() const { return FCount; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void memoChanged();
    void countChanged();

private:
    int LinesInMemo() const;
    void Appended();
    void Reset();

    QPointer<TMemo> FMemo;
    int FCount = 0;
};
