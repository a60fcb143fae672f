#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlComponent;

// A window of the program: this controller owns its behaviour and state, the
// QML file (a Window with `required property <Class> form`) owns its look.
class TForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Forms are created by the application object")
    Q_PROPERTY(bool FrameShown READ FrameShown NOTIFY frameShown)
public:
    enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
    Q_ENUM(TWindowState)

    ~TForm() override;

    // Creates the window from its QML file; called by the application object.
    // In the background, the window is built while the UI thread keeps
    // drawing; Window() finishes it on demand.
    void Load(bool background = false);

    // The window; when it is still being built in the background, it is
    // finished first.
    QQuickWindow *Window() const;
    bool WindowReady() const { return FWindow != nullptr; }

    virtual void FormCreate() {}
    virtual void FormShow() {}
    // Asked before a close; false keeps the window open.
    virtual bool FormCloseQuery() { return true; }

    // Shows the window (centred on the screen the first time when it is the
    // main form) and runs the show handler before returning.
    void Show();
    void Hide();
    // Frees the window and all it draws (pictures, animations, its backing
    // store) while this controller stays; Window() builds it again, at once,
    // if it is asked for later.
    void ReleaseWindow();
    // Closes: the main form's close ends the program, any other form hides.
    Q_INVOKABLE void Close();
    bool Visible() const;

    // True once the window has put its first frame on screen.
    bool FrameShown() const { return FFrameShown; }
    // Builds at once the parts the window otherwise builds after its first
    // frame (pages not yet seen); they are then there to use.
    virtual void BuildDeferredParts() {}

    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

Q_SIGNALS:
    void frameShown();

protected:
    explicit TForm(const QString &qmlFile, QObject *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Runs once the window exists.
    virtual void WindowCreated() {}
    // False for a window without text: it is built without waiting for the
    // bundled fonts.
    virtual bool DrawsText() const { return true; }

private:
    class TIncubator;
    void StartLoading(bool asynchronous);
    void Incubate();
    void Finish();
    void CompleteWindow();

    QString FQmlFile;
    QPointer<QQuickWindow> FWindow;
    QQmlComponent *FComponent = nullptr;
    std::unique_ptr<TIncubator> FIncubator;
    // What the incubator created, even when it then failed.
    QPointer<QObject> FCreated;
    bool FBackground = false;
    bool FLoadHeld = false;
    bool FShownOnce = false;
    bool FFrameShown = false;
};

// Runs fn on the UI thread, while context lives, once the application's main
// form has put its first frame on screen: work that holds the UI thread for a
// while then never delays that frame. Without a frame after fallbackMs (a
// window system that never shows the window) it runs all the same; with no
// main form, or the frame already shown, at the next turn of the loop.
void AfterMainFormFrame(QObject *context, const std::function<void()> &fn, int fallbackMs = 1000);
