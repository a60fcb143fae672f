#pragma once

#include <QObject>
#include <QString>
#include <QHash>
#include <QList>
#include <QMutex>
#include <functional>
#include <exception>

class QQmlEngine;
class TPictureProvider;
class TForm;

// The program's application object: forms registered and created in order, a
// main form whose close ends the program, hand-offs onto the UI thread, and
// the default error box for exceptions that escape a handler.
class TApplication : public QObject
{
    Q_OBJECT
public:
    using MessageBoxHandler = std::function<void(const QString &text)>;

    TApplication();
    ~TApplication() override;

    // Registers a form for creation; nothing is created until CreateForms().
    template <class T>
    void CreateForm(T *&reference)
    {
        FFormFactories.append([this, &reference]() -> TForm * {
            reference = new T();
            // The global reference is cleared when the form goes.
            FFormReferences.insert(reference, [&reference] { reference = nullptr; });
            return reference;
        });
    }

    // Creates the registered forms in registration order (each one's
    // creation handler runs as it is created); the first becomes main form.
    void CreateForms();
    // CreateForms(), show the main form, then handle messages until
    // Terminate(). Returns the program's exit code: 0, or 1 when a window
    // could not be built.
    int Run();

    TForm *MainForm() const { return FMainForm; }
    void SetMainForm(TForm *form);
    const QList<TForm *> &Forms() const { return FForms; }
    void FormDestroyed(TForm *form);

    // Runs fn on the UI thread and returns when it has finished. Called from
    // the UI thread it runs at once. Calls arriving while forms are still being
    // created wait until creation has finished.
    void Synchronize(const std::function<void()> &fn);
    // Runs fn on the UI thread later, without waiting.
    void Queue(const std::function<void()> &fn);
    // Handles every pending UI message once.
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // A window could not be built: the error box names it and the program
    // ends with a non-zero exit code.
    void FormFailed(const QString &text);
    int ExitCode() const { return FExitCode; }
    bool CreatingForms() const { return FCreatingForms; }

    QQmlEngine *Engine() const { return FEngine; }
    // What only the windows after the splash need: the held-back pictures
    // start decoding and the bundled look-alike fonts are registered, once.
    // Not at start: the splash draws no text and shows sooner without them;
    // they come at its first frame, or before, as soon as a window that draws
    // text is built.
    void PrepareLaterWindows();

    // The default error box: the message with a closing full stop added the
    // way the toolkit does it.
    void HandleException(const std::exception &e);
    static QString ErrorBoxText(const QString &message);
    // Modal message box (an information box with an OK button).
    void ShowMessage(const QString &text);

    // Test seams: replace the modal boxes by a recorder.
    void SetErrorBoxHandler(MessageBoxHandler handler) { FErrorBoxHandler = std::move(handler); }
    void SetMessageBoxHandler(MessageBoxHandler handler) { FMessageBoxHandler = std::move(handler); }

    // Runs a handler body; an exception that escapes it goes to the error box.
    template <class Fn>
    static void Guard(Fn &&fn)
    {
        try {
            fn();
        } catch (const std::exception &e) {
            ReportException(e);
        }
    }
    static void ReportException(const std::exception &e);

Q_SIGNALS:
    void terminating();

private:
    struct PendingCall;
    void RunPendingCalls();

    QList<std::function<TForm *()>> FFormFactories;
    QList<TForm *> FForms;
    QHash<TForm *, std::function<void()>> FFormReferences;
    TForm *FMainForm = nullptr;
    QQmlEngine *FEngine = nullptr;
    TPictureProvider *FPictures = nullptr; // the engine's
    bool FLaterWindowsPrepared = false;
    bool FTerminated = false;
    int FExitCode = 0;
    bool FCreatingForms = false;
    bool FRunningCalls = false;
    QMutex FPendingLock;
    QList<PendingCall *> FPending;
    MessageBoxHandler FErrorBoxHandler;
    MessageBoxHandler FMessageBoxHandler;
};

extern TApplication *Application;
