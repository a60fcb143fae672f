#include "platform/RunProcess.h"

#include "platform/DebugOutput.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Longest stretch the UI thread spends turning output into lines before it
// goes back to its other events; keeps the window responsive under floods.
// The receiver's own work on the stretch's lines (outputDelivered) comes on
// top, so this is well under a frame.
constexpr qint64 DrainBudgetMs = 8;
constexpr qint64 PieceSize = 4096;

} // namespace

ERunProcessError::ERunProcessError(const QString &message) : std::runtime_error(message.toStdString())
{
}

TRunProcess::TRunProcess(QObject *parent)
    : QObject(parent), FAssembler(MakeAssembler()), FAlive(std::make_shared<bool>(true))
{
}

TRunProcess::~TRunProcess()
{
    *FAlive = false;
    if (FWaitLoop)
        FWaitLoop->quit();
    if (FProcess) {
        FProcess->disconnect(this);
        if (FProcess->state() != QProcess::NotRunning) {
            FProcess->kill();
            FProcess->waitForFinished(5000);
        }
        delete FProcess;
    }
}

void TRunProcess::Start()
{
    if (FShowCommandInLog)
        DebugOutputLine(QStringLiteral("DEBUG: Executing: ") + FCommandLine);

    auto *process = new QProcess();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setInputChannelMode(QProcess::ManagedInputChannel);
    PrepareStart(*process, FCommandLine);

    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted(-1)) {
        const QString reason = process->errorString();
        delete process;
        throw ERunProcessError(reason);
    }

    FProcess = process;
    FStarted = true;
    FRunning = true;
    FProcessId = process->processId();
    connect(process, &QProcess::readyReadStandardOutput, this, &TRunProcess::Drain);
    connect(process, &QProcess::finished, this, &TRunProcess::OnFinished);
    // Output or the exit may already be waiting.
    ScheduleDrain();
    if (process->state() == QProcess::NotRunning)
        OnFinished(process->exitCode(), process->exitStatus());
}

int TRunProcess::RunAndWait(quint32 ATimeout)
{
    if (FStarted)
        return -1;
    Start();
    if (!FRunning)
        return 0;

    const std::shared_ptr<bool> alive = FAlive;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the limit is a minimum.
    limit.setTimerType(Qt::PreciseTimer);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TRunProcess::ended, &loop, &QEventLoop::quit);
    FWaitLoop = &loop;
    if (ATimeout > 0)
        limit.start(std::chrono::milliseconds(ATimeout));
    loop.exec(QEventLoop::AllEvents);
    if (!*alive)
        return -1; // replaced from inside the wait; `this` is gone
    FWaitLoop = nullptr;
    return FRunning ? 1 : 0;
}

void TRunProcess::ScheduleDrain()
{
    if (FDrainScheduled)
        return;
    FDrainScheduled = true;
    QTimer::singleShot(0, this, [this] {
        FDrainScheduled = false;
        Drain();
    });
}

void TRunProcess::OnFinished(int exitCode, QProcess::ExitStatus status)
{
    if (FExited)
        return;
    FExited = true;
    FExitCode = exitCode;
    FCrashed = status == QProcess::CrashExit;
    Drain();
}

void TRunProcess::Drain()
{
    if (FDraining || FEnded || !FProcess)
        return;
    FDraining = true;
    const std::shared_ptr<bool> alive = FAlive;
    QElapsedTimer clock;
    clock.start();
    int delivered = 0;
    for (;;) {
        if (!FPendingLines.empty()) {
            const QString line = std::move(FPendingLines.front());
            FPendingLines.pop_front();
            if (FOnProcessOutput) {
                FOnProcessOutput(this, line);
                if (!*alive)
                    return;
                ++delivered;
            }
        } else if (FProcess->bytesAvailable() > 0) {
            const QByteArray piece = FProcess->read(PieceSize);
            QStringList lines;
            FAssembler.Feed(piece, lines);
            for (QString &l : lines)
                FPendingLines.push_back(std::move(l));
        } else if (FExited && !FAssemblerFinished) {
            FAssemblerFinished = true;
            QStringList lines;
            FAssembler.Finish(lines);
            for (QString &l : lines)
                FPendingLines.push_back(std::move(l));
        } else {
            break;
        }
        if (clock.elapsed() >= DrainBudgetMs) {
            FDraining = false;
            if (!EndStretch(delivered))
                return;
            ScheduleDrain();
            return;
        }
    }
    FDraining = false;
    if (!EndStretch(delivered))
        return;
    if (FExited && FAssemblerFinished && FPendingLines.empty() && !FEnded) {
        FEnded = true;
        FRunning = false;
        emit ended();
    }
}

bool TRunProcess::EndStretch(int delivered)
{
    if (delivered == 0)
        return true;
    const std::shared_ptr<bool> alive = FAlive;
    emit outputDelivered();
    return *alive;
}
