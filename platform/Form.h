#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QQuickWindow>

// A window of the program: this controller owns its behaviour and state, the
// QML file (a Window with `required property <Class> form`) owns its look.
class TForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Forms are created by the application object")
public:
    enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
    Q_ENUM(TWindowState)

    ~TForm() override;

    // Creates the window from its QML file; called by the application object.
    void Load();

    QQuickWindow *Window() const { return FWindow; }

    virtual void FormCreate() {}
    virtual void FormShow() {}
    // Asked before a close; false keeps the window open.
    virtual bool FormCloseQuery() { return true; }

    // Shows the window (centred on the screen the first time when it is the
    // main form) and runs the show handler before returning.
    void Show();
    void Hide();
    // Closes: the main form's close ends the program, any other form hides.
    Q_INVOKABLE void Close();
    bool Visible() const;

    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

protected:
    explicit TForm(const QString &qmlFile, QObject *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString FQmlFile;
    QPointer<QQuickWindow> FWindow;
    bool FShownOnce = false;
};
