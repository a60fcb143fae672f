#pragma once

#include "network/Network.Settings.h"
#include "platform/ProcessTree.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

// Every network action run in this run of the program, in order, for the
// report: what was pressed, what ran, when, for how long, how it closed, and
// the last lines of its output. UI thread only. Class-level only.
class TActionLog
{
public:
    TActionLog() = delete;

    enum class TStatus { Running, Success, Failed, NotStarted, Replaced, ScriptShown, NoEquivalent, Idle };

    struct TRecord
    {
        TNetworkType Action = ntComputerInfo;
        QString Label;
        QString CommandLine; // empty for a script or an action that runs nothing
        QString ScriptName;  // elevated actions: the script shown
        QDateTime Started;
        qint64 DurationMs = -1; // -1 while running
        TStatus Status = TStatus::Running;
        int ExitCode = 0;
        int Signal = 0; // the signal that ended the command, 0 when it exited
        QString Error; // why a command did not start
        std::deque<QString> Output;
        qint64 OutputDropped = 0;
    };

    // Lines kept per action; older ones are counted, not kept.
    static constexpr int MaxOutputLines = 2000;

    // A new action starts; one still running is marked replaced.
    static void Begin(TNetworkType AAction, const QString &ACommandLine);
    static void AppendOutput(const QString &ALine);
    // The current action's command has ended.
    static void Finish(const TExitStatus &AStatus);
    // The current action's command could not be started.
    static void NotStarted(const QString &AReason);

    static const std::vector<TRecord> &Records();
    static void Clear();

    // The report's lines for every record, in order.
    static QStringList ReportLines(const QDateTime &ANow);
    // The label of the button that runs AAction.
    static QString Label(TNetworkType AAction);
    static QString StatusText(const TRecord &ARecord);
    // The verdict line of the latest link-quality test that ran to its end;
    // empty when there is none.
    static QString LatestDiagnosis();

private:
    static TRecord *Current();
    static std::vector<TRecord> FRecords;
};
