/*
 * Runs the network panel's actions. GetDataCMD logs the action, replaces the shared runner, clears
 * the panel, and then either runs the platform's command for the action or shows an elevated
 * script. ProcessOutputHandler queues runner output in FPendingOutput, and FlushOutput moves it to
 * the memo in batches: on outputDelivered, at the runner's end, or through a queued call. All
 * state is static, and a runner replaced by another action is detected after its wait by comparing
 * it with FProcess.
 */
#include "network/Network.Settings.h"

#include "config/Settings.h"
#include "network/FMX.Windows.DeviceInfo.h"
#include "network/Network.ActionLog.h"
#include "network/Network.ElevatedCatalogue.h"
#include "network/Network.LinkQuality.h"
#include "network/Network.SystemRepairs.h"
#include "platform/Application.h"
#include "platform/Memo.h"
#include "platform/RunProcess.h"

#include <QCoreApplication>

// nullopt means the platform defaults are used; SetCommandTable can install another table.
std::optional<TCommandTable> TNetwork_Settings::FCommandTable;
// These QPointer statics become null once the runner or the panel is destroyed, and the null
// checks below depend on that.
QPointer<TRunProcess> TNetwork_Settings::FProcess;
QPointer<TMemo> TNetwork_Settings::FMemo;
INetworkView *TNetwork_Settings::FView = nullptr;
QStringList TNetwork_Settings::FPendingOutput;

void TNetwork_Settings::GetDataCMD(TNetworkType AActionType, TMemo *AMemoResult)
{
    // Busy: a change-IP action is in progress and a command is still running.
    if (FProcess && FProcess->IsRunning() && FView && FView->ChangeIPInProgress()) {
        // Without an application the busy case is silently ignored.
        if (Application)
            Application->ShowMessage(BusyMessage);
        return;
    }

    // The report lists every action run; one still running is marked replaced.
    {
        // Only direct commands have a command line to log; elevated scripts and other actions log
        // an empty one.
        const TCommandTable table = CommandTable();
        const auto command = IsDirectCommand(AActionType) ? table.find(AActionType) : table.end();
        TActionLog::Begin(AActionType, command != table.end() ? command->second : QString());
    }

    // Every action ends a command still running and starts on a fresh runner.
    delete FProcess.data();
    // Deleting a null QPointer's data does nothing; Create then installs the fresh runner in
    // FProcess.
    Create();

    // Output queued for the previous action is dropped rather than flushed into the new panel.
    FPendingOutput.clear();
    if (AMemoResult)
        AMemoResult->Clear();
    FMemo = AMemoResult;

    if (FView)
        FView->CommandStarted();

    if (IsDirectCommand(AActionType)) {
        const TCommandTable table = CommandTable();
        const auto command = table.find(AActionType);
        // The link-quality test waits LinkQualityWaitMs; every other command waits 5000 ms.
        if (command != table.end())
            ExecuteCommandCMD(command->second, AActionType == ntLinkQualityTest ? LinkQualityWaitMs : 5000);
    } else if (IsElevatedScript(AActionType) && FView) {
        // Elevated scripts are only shown here, together with their no-equivalent note, and are
        // not run; without a view nothing happens.
        FView->ShowElevatedScript(ElevatedScript(AActionType),
                                  TElevatedCatalogue::NoEquivalent(AActionType, TElevatedCatalogue::System()));
    }
}

void TNetwork_Settings::Create()
{
    // Parented to the application object so it does not depend on any panel.
    auto *runner = new TRunProcess(QCoreApplication::instance());
    runner->SetShowCommandInLog(true);
    runner->SetOnProcessOutput(&TNetwork_Settings::ProcessOutputHandler);
    // The lines of each stretch of output go into the panel as one change,
    // and the panel holds every line by the time the runner reports its end.
    QObject::connect(runner, &TRunProcess::outputDelivered, &FlushOutput);
    QObject::connect(runner, &TRunProcess::ended, &FlushOutput);
    // The status is recorded through a connection tied to the runner, so it goes away when the
    // runner is deleted.
    QObject::connect(runner, &TRunProcess::ended, runner,
                     [runner] { TActionLog::Finish(runner->Status()); });
    FProcess = runner;

    // The quit hook is connected once per process, and only once an application exists; at quit it
    // deletes whichever runner is current.
    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
        hooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &ReleaseProcess);
    }
}

// A start failure is logged as not started and rethrown to the caller. Other code can run during
// the wait and replace the runner, so the runner is held through a local QPointer.
void TNetwork_Settings::ExecuteCommandCMD(const QString &ACommand, quint32 AWaitMs)
{
    const QPointer<TRunProcess> runner = FProcess;
    if (!runner)
        return;
    runner->SetCommandLine(ACommand);
    int result = 0;
    try {
        result = runner->RunAndWait(AWaitMs);
    } catch (const ERunProcessError &error) {
        TActionLog::NotStarted(error.Message());
        throw;
    }
    // Another action replaced the runner during the wait: the panel is
    // already that action's.
    if (!runner || runner != FProcess || !FMemo)
        return;
    FlushOutput();
    // A non-zero result adds a blank line; a zero result adds "Success!" or the runner's failure
    // text, depending on its status.
    if (result != 0)
        FMemo->Append(QString());
    else if (runner->Status().Success())
        FMemo->Append(QStringLiteral("Success!"));
    else
        FMemo->Append(runner->FailureText());
}

void TNetwork_Settings::ProcessOutputHandler(QObject *Sender, const QString &AOutput)
{
    Q_UNUSED(Sender);
    // Every piece goes to the action log, even when no panel is set.
    TActionLog::AppendOutput(AOutput);
    if (!FMemo)
        return;
    FPendingOutput.append(AOutput);
    // The runner flushes at the end of each stretch; a line handed in from
    // elsewhere reaches the panel at the end of its event.
    if (FPendingOutput.size() == 1)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &FlushOutput, Qt::QueuedConnection);
}

void TNetwork_Settings::FlushOutput()
{
    if (FPendingOutput.isEmpty())
        return;
    // std::exchange leaves FPendingOutput empty, so the next piece of output schedules a new
    // flush.
    const QStringList lines = std::exchange(FPendingOutput, {});
    // One change of the panel for the whole batch.
    if (FMemo)
        FMemo->AppendLines(lines);
}

void TNetwork_Settings::LoadInfoHeaderNetwork()
{
    if (!FView)
        return;
    const QString namePC = TWindowsInfoProvider::GetComputerName();
    const QString nomeUser = TWindowsInfoProvider::GetUserName();
    const QString so = TWindowsInfoProvider::GetWindowsVersion();
    FView->SetHeaderNetwork(namePC, nomeUser, so);
}

void TNetwork_Settings::ReleaseProcess()
{
    // Deleting at quit ends the runner and any command it is still running before the application
    // goes down.
    delete FProcess.data();
}

TCommandTable TNetwork_Settings::WindowsCommands(const QString &targetHost)
{
    return {
        {ntComputerInfo, QStringLiteral("netsh interface ip show config")},
        {ntShowArpTable, QStringLiteral("arp -a")},
        {ntPingTest, QStringLiteral("ping ") + targetHost},
        {ntTraceRoute, QStringLiteral("tracert ") + targetHost},
        {ntLinkQualityTest, TLinkQuality::CommandLine(targetHost)},
        {ntChangeIP, QStringLiteral("netsh interface ip reset")},
        {ntResetTCPStack, QStringLiteral("netsh int ip reset")},
        {ntClearDNS, QStringLiteral("ipconfig /flushdns")},
    };
}

TCommandTable TNetwork_Settings::LinuxCommands(const QString &targetHost)
{
    return {
        {ntComputerInfo, QStringLiteral("ip address show")},
        {ntShowArpTable, QStringLiteral("ip neighbour show")},
        {ntPingTest, QStringLiteral("ping -c 4 ") + targetHost},
        {ntTraceRoute, QStringLiteral("tracepath ") + targetHost},
        {ntLinkQualityTest, TLinkQuality::CommandLine(targetHost)},
        // Through NetworkManager and systemd-resolved on the system bus.
        {ntChangeIP, TSystemRepairs::CommandLine(TSystemRepairs::RenewAddressSwitch)},
        {ntResetTCPStack, QStringLiteral("pkexec sysctl --system")},
        {ntClearDNS, TSystemRepairs::CommandLine(TSystemRepairs::FlushDnsSwitch)},
    };
}

TCommandTable TNetwork_Settings::DefaultCommands()
{
#ifdef Q_OS_WIN
    // The target host is read on each call, so a changed setting takes effect on the next action.
    return WindowsCommands(Settings::TargetHost());
#else
    return LinuxCommands(Settings::TargetHost());
#endif
}

void TNetwork_Settings::SetCommandTable(std::optional<TCommandTable> table)
{
    FCommandTable = std::move(table);
}

TCommandTable TNetwork_Settings::CommandTable()
{
    // Returns a copy; with no table set, the defaults are rebuilt from the settings on every call.
    return FCommandTable ? *FCommandTable : DefaultCommands();
}

bool TNetwork_Settings::IsDirectCommand(TNetworkType action)
{
    // An action listed here but absent from the current table logs an empty command and runs
    // nothing.
    switch (action) {
    case ntComputerInfo:
    case ntShowArpTable:
    case ntPingTest:
    case ntTraceRoute:
    case ntLinkQualityTest:
    case ntChangeIP:
    case ntResetTCPStack:
    case ntClearDNS:
        return true;
    default:
        return false;
    }
}

bool TNetwork_Settings::IsElevatedScript(TNetworkType action)
{
    // Depends on the enum order: every value from ntTestWMIRepo through
    // ntValidateRestoreSystemFiles counts as an elevated script.
    return action >= ntTestWMIRepo && action <= ntValidateRestoreSystemFiles;
}

QStringList TNetwork_Settings::ElevatedScript(TNetworkType action)
{
    return TElevatedCatalogue::Script(action, TElevatedCatalogue::System());
}
