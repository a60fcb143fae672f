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
class TMemo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a form")
public:
    explicit TMemo(QObject *parent = nullptr);
    ~TMemo() override;

    Q_INVOKABLE void Attach(QQuickTextDocument *document);

    QStringList Lines() const;
    int LineCount() const { return Lines().size(); }
    QString Text() const;
    void Append(const QString &line);
    void Clear();

Q_SIGNALS:
    void changed();

private:
    QTextDocument *Document() const;

    QTextDocument *FOwnDocument;
    QPointer<QTextDocument> FAttached;
    bool FHasLines = false;
};
