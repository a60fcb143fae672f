#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QQuickTextDocument>
class QTextDocument;

// The lines of a text panel's document as a list model, so a long output can
// be shown by a view that only builds the rows on screen. Follows the
// document as it changes: lines added at the end become new rows, anything
// else resets the model.
class TOutputLinesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ Document WRITE SetDocument NOTIFY documentChanged)
    Q_PROPERTY(int count READ Count NOTIFY countChanged)

public:
    explicit TOutputLinesModel(QObject *parent = nullptr);

    QQuickTextDocument *Document() const { return FDocument; }
    void SetDocument(QQuickTextDocument *document);
    // Follows a document directly (tests).
    void SetTextDocument(QTextDocument *document);
    int Count() const { return FCount; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void documentChanged();
    void countChanged();

private:
    void ContentsChange(int position, int removed, int added);
    int LinesInDocument() const;

    QPointer<QQuickTextDocument> FDocument;
    QPointer<QTextDocument> FText;
    int FCount = 0;
};
