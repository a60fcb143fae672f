#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The "Relatório" overlay of the main window: gathers the report, shows it
// read-only, copies it and saves it. One instance, shared by every engine.
class TReportView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool Shown READ Shown NOTIFY shownChanged)
    Q_PROPERTY(QString Text READ Text NOTIFY textChanged)
    // The connectivity verdict is still being taken: nothing to copy or save yet.
    Q_PROPERTY(bool Preparing READ Preparing NOTIFY textChanged)

public:
    static TReportView *Instance();
    static TReportView *create(QQmlEngine *, QJSEngine *);

    bool Shown() const { return FShown; }
    QString Text() const { return FText; }
    bool Preparing() const { return FPreparing; }

    // The report as copied and saved: lines ended as the system ends them
    // (CR LF on Windows, LF on Linux).
    QString TextToCopy() const;
    // "<computer>-<yyyy-MM-dd>.txt", safe as a file name.
    static QString DefaultFileName(const QString &AComputer, const QDate &ADate);
    // Writes the shown text to APath; false (with AError) when it could not.
    bool SaveTo(const QString &APath, QString *AError) const;

public Q_SLOTS:
    // Side-menu entry: shows the overlay and starts the connectivity verdict.
    void BtnRelatorioClick();
    void SkSvgCloseClick();
    void BtnCopiarClick();
    // The system's save dialog; nothing is written unless the user saves.
    void BtnSalvarClick();

Q_SIGNALS:
    void shownChanged();
    void textChanged();

private:
    TReportView() = default;
    void Compose(const QString &AConnectivity);

    bool FShown = false;
    bool FPreparing = false;
    QString FText;
    quint64 FRequest = 0;
};
