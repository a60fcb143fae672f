#pragma once

#include "platform/LineAssembler.h"
#include "platform/ProcessTree.h"

#include <QObject>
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
// Two background threads per command: one reads the output until every
// writer has closed the pipe (background children of the command included),
// one waits for the command's exit. The UI thread only takes what they hand
// over, so it never blocks on the command.
//
// A runner is used for one command. Destroying it while the command runs ends
// the command's whole process tree (asked first, forced after a short grace,
// without waiting on the UI thread); nothing of it is delivered afterwards.
// Trees still ending when the program ends are ended before it exits.
class TRunProcess : public QObject
{
    Q_OBJECT
public:
    // State shared with the runner's threads (internal).
    struct TShared;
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

    // From the start until the process has exited, every writer has closed
    // the output and all of it has been delivered.
    bool IsRunning() const { return FRunning; }
    // Valid once the run has ended.
    bool Ended() const { return FEnded; }
    const TExitStatus &Status() const { return FStatus; }
    int ExitCode() const { return int(FStatus.Code); }
    // Ended by a signal (Linux) or with a crash status (Windows).
    bool Crashed() const { return FStatus.Signalled || FStatus.Code >= 0x80000000u; }
    // "Failed! (exit code N)" / "Failed! (signal N)" for the ended run.
    QString FailureText() const;

    // How long an ended command's tree has between the request to end and
    // being forced to.
    static constexpr int EndGraceMs = 500;
    // Ends every command tree still running or ending, waiting a moment for
    // them to go on their own first. Runs by itself when the application
    // object goes; callable earlier.
    static void EndAllTrees();
    // The started process (0 before the start).
    qint64 ProcessId() const { return FProcessId; }
    // AArgument (the program or one of its arguments, not empty) written for
    // a command line, so that the runner splits it back into exactly that
    // text whatever quotes, backslashes or spaces it holds.
    static QString QuoteArgument(const QString &AArgument);

Q_SIGNALS:
    // A stretch of output handling has ended and at least one line went to
    // OnProcessOutput during it: a receiver that collects lines can take them
    // in now, as one change. Comes before ended() for the last stretch.
    void outputDelivered();
    // The run has ended: IsRunning() has just turned false.
    void ended();

private:
    void Start();
    void OnActivity();
    bool TakeOutput(QByteArray &piece);
    void Drain();
    // Ends a stretch of Drain(); false when the runner is gone.
    bool EndStretch(int delivered);
    void ScheduleDrain();
    static void Release(const std::shared_ptr<TShared> &shared);

    // Platform parts: how the command line reaches process creation (throws
    // ERunProcessError), and how output bytes become text.
    static std::unique_ptr<TProcessTree> StartTree(const QString &commandLine);
    static TLineAssembler MakeAssembler(const QString &commandLine);
    // QuoteArgument for an argument that needs quotes, as this platform's
    // command lines are split.
    static QString QuotedArgument(const QString &AArgument);
    // The error box text for a command that could not start.
    static QString StartErrorText(const QString &program, const TStartError &error);

    QString FCommandLine;
    bool FShowCommandInLog = false;
    TProcessOutputEvent FOnProcessOutput;

    std::shared_ptr<TShared> FShared;
    TLineAssembler FAssembler;
    std::deque<QString> FPendingLines;
    bool FStarted = false;
    bool FRunning = false;
    bool FExited = false;
    bool FOutputClosed = false;
    bool FEnded = false;
    bool FAssemblerFinished = false;
    bool FDraining = false;
    bool FDrainScheduled = false;
    // How long the receivers of the last stretch's lines took.
    qint64 FReceiversMs = 0;
    TExitStatus FStatus;
    qint64 FProcessId = 0;
    QEventLoop *FWaitLoop = nullptr;
    std::shared_ptr<bool> FAlive;
};
