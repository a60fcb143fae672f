#pragma once

#include "platform/LineAssembler.h"

#include <QObject>
#include <QProcess>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

class QEventLoop;

// A command that could not be started; carries the system's reason.
class ERunProcessError : public std::runtime_error
{
public:
    explicit ERunProcessError(const QString &message);
    QString Message() const { return QString::fromUtf8(what()); }
};

// Runs one command line without a shell and without a console window, with
// standard error merged into standard output, and hands every completed
// non-empty output line to OnProcessOutput on the UI thread, in order.
// Standard input is a pipe that stays open and is never written.
//
// A runner is used for one command. Destroying it while the command runs ends
// the command; nothing of it is delivered afterwards.
class TRunProcess : public QObject
{
    Q_OBJECT
public:
    using TProcessOutputEvent = std::function<void(QObject *Sender, const QString &Output)>;

    explicit TRunProcess(QObject *parent = nullptr);
    ~TRunProcess() override;

    QString CommandLine() const { return FCommandLine; }
    void SetCommandLine(const QString &commandLine) { FCommandLine = commandLine; }
    bool ShowCommandInLog() const { return FShowCommandInLog; }
    void SetShowCommandInLog(bool show) { FShowCommandInLog = show; }
    void SetOnProcessOutput(TProcessOutputEvent handler) { FOnProcessOutput = std::move(handler); }

    // Starts the command and handles the UI thread's events until the run has
    // ended or ATimeout ms have passed (0: no limit). Returns 0 when the run
    // has ended, 1 when the command still runs (it is never ended here), -1
    // when nothing was started (the runner already ran a command, or it was
    // destroyed during the wait). Throws ERunProcessError when the command
    // cannot be started.
    int RunAndWait(quint32 ATimeout);

    // From the start until the process has exited and all of its output has
    // been delivered.
    bool IsRunning() const { return FRunning; }
    // Valid once the run has ended.
    bool Ended() const { return FEnded; }
    int ExitCode() const { return FExitCode; }
    bool Crashed() const { return FCrashed; }
    // The started process (0 before the start).
    qint64 ProcessId() const { return FProcessId; }

Q_SIGNALS:
    // A stretch of output handling has ended and at least one line went to
    // OnProcessOutput during it: a receiver that collects lines can take them
    // in now, as one change. Comes before ended() for the last stretch.
    void outputDelivered();
    // The run has ended: IsRunning() has just turned false.
    void ended();

private:
    void Start();
    void Drain();
    // Ends a stretch of Drain(); false when the runner is gone.
    bool EndStretch(int delivered);
    void ScheduleDrain();
    void OnFinished(int exitCode, QProcess::ExitStatus status);

    // Platform parts: how the command line reaches process creation, and how
    // output bytes become text.
    static void PrepareStart(QProcess &process, const QString &commandLine);
    static TLineAssembler MakeAssembler();

    QString FCommandLine;
    bool FShowCommandInLog = false;
    TProcessOutputEvent FOnProcessOutput;

    QProcess *FProcess = nullptr;
    TLineAssembler FAssembler;
    std::deque<QString> FPendingLines;
    bool FStarted = false;
    bool FRunning = false;
    bool FExited = false;
    bool FEnded = false;
    bool FAssemblerFinished = false;
    bool FDraining = false;
    bool FDrainScheduled = false;
    bool FCrashed = false;
    int FExitCode = -1;
    qint64 FProcessId = 0;
    QEventLoop *FWaitLoop = nullptr;
    std::shared_ptr<bool> FAlive;
};
