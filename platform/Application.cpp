#include "platform/Application.h"

#include "platform/BackgroundJobs.h"
#include "platform/Fonts.h"
#include "platform/Form.h"
#include "platform/IdleIncubation.h"
#include "platform/Pictures.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QMessageBox>
#include <QQmlEngine>
#include <QSemaphore>
#include <QThread>

#include <stdexcept>

TApplication *Application = nullptr;

struct TApplication::PendingCall
{
    std::function<void()> fn;
    QSemaphore *done = nullptr; // null for Queue()
    std::exception_ptr error;
};

TApplication::TApplication()
{
    Q_ASSERT(qApp);
    // Decoding starts now, beside everything below: the splash's pictures
    // now, the main window's once the splash shows (it is built then).
    FPictures = TPictureProvider::ProgramPictures();
    SmoothTextInGreyscale();
    FEngine = new QQmlEngine(this);
    FEngine->addImageProvider(QLatin1String(TPictureProvider::Id), FPictures);
    // Outlives the engine: it is a child of this object, freed after it.
    FEngine->setIncubationController(new TIdleIncubation(this));
    FEngine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    Application = this;
    // Ended from outside, the program ends as its close icon ends it.
    InstallTerminationSignals([this] { Terminate(); });
}

TApplication::~TApplication()
{
    RemoveTerminationSignals();
    // Background checks give up and end before the windows they answer go.
    TBackgroundJobs::StopAll();
    // Release threads still waiting in Synchronize(); their work never runs.
    {
        QMutexLocker lock(&FPendingLock);
        for (PendingCall *call : std::as_const(FPending)) {
            if (call->done)
                call->done->release();
            else
                delete call;
        }
        FPending.clear();
    }
    // Forms are destroyed last-created first, like an owner freeing its children.
    while (!FForms.isEmpty())
        delete FForms.takeLast();
    delete FEngine;
    FEngine = nullptr;
    if (Application == this)
        Application = nullptr;
}

void TApplication::CreateForms()
{
    FCreatingForms = true;
    const auto factories = std::exchange(FFormFactories, {});
    for (const auto &factory : factories) {
        TForm *form = factory();
        FForms.append(form);
        // The first form (the splash) is needed at once; the others are built
        // in the background while it shows. A window that cannot be built
        // reports itself and ends the program: nothing more is created.
        form->Load(/*background=*/FMainForm != nullptr);
        if (FTerminated)
            break;
        if (!FMainForm)
            FMainForm = form;
        Guard([form] { form->FormCreate(); });
    }
    FCreatingForms = false;
    AfterMainFormFrame(this, [this] { PrepareLaterWindows(); });
    // Hand-offs requested during creation run at the next turn of the loop.
    QMetaObject::invokeMethod(this, &TApplication::RunPendingCalls, Qt::QueuedConnection);
}

int TApplication::Run()
{
    CreateForms();
    if (FMainForm && !FTerminated)
        FMainForm->Show();
    if (FTerminated)
        return FExitCode;
    const int code = qApp->exec();
    return FExitCode ? FExitCode : code;
}

void TApplication::PrepareLaterWindows()
{
    if (std::exchange(FLaterWindowsPrepared, true))
        return;
    // The pictures decode on their thread while the fonts load here.
    FPictures->DecodeLater();
    LoadBundledFonts();
}

void TApplication::SetMainForm(TForm *form)
{
    FMainForm = form;
}

void TApplication::FormDestroyed(TForm *form)
{
    FForms.removeAll(form);
    if (const auto clear = FFormReferences.take(form))
        clear();
    if (FMainForm == form)
        FMainForm = nullptr;
}

void TApplication::Synchronize(const std::function<void()> &fn)
{
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QSemaphore done;
    PendingCall call{fn, &done, nullptr};
    {
        QMutexLocker lock(&FPendingLock);
        FPending.append(&call);
    }
    QMetaObject::invokeMethod(this, &TApplication::RunPendingCalls, Qt::QueuedConnection);
    done.acquire();
    if (call.error)
        std::rethrow_exception(call.error);
}

void TApplication::Queue(const std::function<void()> &fn)
{
    {
        QMutexLocker lock(&FPendingLock);
        FPending.append(new PendingCall{fn, nullptr, nullptr});
    }
    QMetaObject::invokeMethod(this, &TApplication::RunPendingCalls, Qt::QueuedConnection);
}

void TApplication::RunPendingCalls()
{
    if (FCreatingForms || FRunningCalls)
        return; // CreateForms() re-posts when it has finished
    FRunningCalls = true;
    for (;;) {
        PendingCall *call = nullptr;
        {
            QMutexLocker lock(&FPendingLock);
            if (FPending.isEmpty())
                break;
            call = FPending.takeFirst();
        }
        if (call->done) {
            try {
                call->fn();
            } catch (...) {
                call->error = std::current_exception();
            }
            call->done->release();
        } else {
            Guard(call->fn);
            delete call;
        }
    }
    FRunningCalls = false;
}

void TApplication::ProcessMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate()
{
    if (FTerminated)
        return;
    FTerminated = true;
    Q_EMIT terminating();
    // Posted, so the caller returns first; once it runs, the quit leaves
    // every event loop, a command's 5 s wait included, and the program ends
    // at once instead of after the wait. Posted to this object, so a run that
    // ends before its event loop starts takes its quit along.
    QMetaObject::invokeMethod(this, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void TApplication::FormFailed(const QString &text)
{
    if (FExitCode)
        return; // the first failure is the one reported
    FExitCode = 1;
    HandleException(std::runtime_error(text.toStdString()));
    Terminate();
}

QString TApplication::ErrorBoxText(const QString &message)
{
    QString text = message;
    // The toolkit adds a full stop unless the text already ends in one (or in
    // a character ordered before it, such as "!").
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}

void TApplication::HandleException(const std::exception &e)
{
    const QString text = ErrorBoxText(QString::fromUtf8(e.what()));
    if (FErrorBoxHandler) {
        FErrorBoxHandler(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Varnhold Tools"), text, QMessageBox::Ok);
    box.exec();
}

void TApplication::ReportException(const std::exception &e)
{
    if (Application)
        Application->HandleException(e);
}

void TApplication::ShowMessage(const QString &text)
{
    if (FMessageBoxHandler) {
        FMessageBoxHandler(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Varnhold Tools"), text, QMessageBox::Ok);
    box.exec();
}
