#include "speedtest/BrowserComponent.h"

#include "config/Main.Settings.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "speedtest/EngineChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

std::function<bool()> &EngineReadyOverride()
{
    static std::function<bool()> check;
    return check;
}

// A measuring process asked to end is ended after this long.
constexpr int EndingGraceMs = 3000;

} // namespace

TBrowserComponent::TBrowserComponent(QObject *parent) : QObject(parent)
{
}

TBrowserComponent::~TBrowserComponent()
{
    OnTextResultAvailable = nullptr;
    OnClose = nullptr;
    OnBeforeClose = nullptr;
    DestroyPage();
}

void TBrowserComponent::SetEngineReadyCheck(std::function<bool()> check)
{
    EngineReadyOverride() = std::move(check);
}

bool TBrowserComponent::EngineReady()
{
    if (EngineReadyOverride())
        return EngineReadyOverride()();
    return GlobalCEFApp != nullptr && qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr &&
           !QCoreApplication::closingDown();
}

bool TBrowserComponent::CreateBrowser()
{
    if (FProcess || FCreationAccepted)
        return true;
    if (!EngineReady())
        return false;
    // Accepted now, started once the splash is on screen.
    FCreationAccepted = true;
    AfterMainFormFrame(this, [this] { StartEngine(); });
    return true;
}

QString TBrowserComponent::StorageFolder()
{
    const QString run = GlobalCEFApp ? GlobalCEFApp->RunFolder() : QString();
    if (!run.isEmpty())
        return run + QStringLiteral("/engine");
    if (!FOwnStorage)
        FOwnStorage = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillmar-engine-XXXXXX"));
    return FOwnStorage->isValid() ? FOwnStorage->path() : QDir::tempPath();
}

void TBrowserComponent::StartEngine()
{
    if (FProcess)
        return;
    FProcess = new QProcess(this);
    FReader = std::make_unique<EngineChannel::TReader>();
    // The engine's own messages go where the program's go.
    FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(FProcess, &QProcess::readyReadStandardOutput, this, &TBrowserComponent::EngineOutput);
    connect(FProcess, &QProcess::finished, this, &TBrowserComponent::EngineEnded);
    connect(FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            EngineEnded();
    });
    FProcess->start(TGlobalCEFApp::EnginePath(), {QStringLiteral("--measure"), FDefaultUrl,
                                                  QStringLiteral("--storage"), StorageFolder()});
}

void TBrowserComponent::EngineOutput()
{
    if (!FProcess || !FReader)
        return;
    const QList<EngineChannel::TMessage> messages = FReader->Feed(FProcess->readAllStandardOutput());
    const QPointer<TBrowserComponent> self(this);
    for (const EngineChannel::TMessage &message : messages) {
        if (message.Verb == "failure") {
            FLoadFailure = QString::fromUtf8(message.Payload);
        } else if (message.Verb == "html") {
            if (OnTextResultAvailable)
                OnTextResultAvailable(QString::fromUtf8(message.Payload));
        } else if (message.Verb == "problem") {
            // The engine cannot be used: the program refuses to go on, as
            // it does when the engine's files are missing.
            const QString text = QString::fromUtf8(message.Payload);
            FLoadFailure = text;
            if (Application)
                Application->FormFailed(text);
        }
        // The answer may have freed this component's page or this component.
        if (!self || !FReader)
            return;
    }
    if (FReader->Broken())
        FProcess->kill();
}

void TBrowserComponent::EngineEnded()
{
    // The page is gone with its process; the read-out guard hands over.
    if (FLoadFailure.isEmpty())
        FLoadFailure = QStringLiteral("o navegador de medição terminou inesperadamente");
}

qint64 TBrowserComponent::EngineProcessId() const
{
    return FProcess ? FProcess->processId() : 0;
}

void TBrowserComponent::RetrieveHTML()
{
    if (!FProcess || FProcess->state() != QProcess::Running)
        return;
    FProcess->write(EngineChannel::Encode("read"));
}

void TBrowserComponent::CloseBrowser(bool aForceClose)
{
    Q_UNUSED(aForceClose)
    if (!FProcess || FClosing)
        return;
    FClosing = true;
    // Like the engine, the close runs later and reports back; a component
    // destroyed before then drops both steps.
    QMetaObject::invokeMethod(
        this,
        [this] {
            TCloseAction action = TCloseAction::caClose;
            if (OnClose)
                OnClose(action);
            if (action == TCloseAction::caCancel) {
                FClosing = false;
                return;
            }
            DestroyPage();
            QMetaObject::invokeMethod(
                this,
                [this] {
                    FClosing = false;
                    if (OnBeforeClose)
                        OnBeforeClose();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TBrowserComponent::DestroyPage()
{
    FLoadFailure.clear();
    FReader.reset();
    QProcess *process = FProcess;
    FProcess = nullptr;
    if (!process)
        return;
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    process->write(EngineChannel::Encode("close"));
    process->closeWriteChannel();
    QCoreApplication *keeper = QCoreApplication::instance();
    // The program is ending (its loop is over): the engine goes with it now.
    if (!keeper || QCoreApplication::closingDown() || QThread::currentThread()->loopLevel() == 0) {
        process->kill();
        process->waitForFinished(1000);
        delete process;
        return;
    }
    // The reading is taken: nothing waits for the engine to wind down. The
    // process ends on its own; whatever is left when the program ends is
    // ended with it.
    process->setParent(keeper);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QTimer::singleShot(EndingGraceMs, process, [process] { process->kill(); });
    connect(keeper, &QCoreApplication::aboutToQuit, process, [process] {
        process->kill();
        process->waitForFinished(1000);
    });
}
