#include "network/Network.Settings.h"

#include "config/Settings.h"
#include "network/FMX.Windows.DeviceInfo.h"
#include "network/Network.ActionLog.h"
#include "network/Network.LinkQuality.h"
#include "platform/Application.h"
#include "platform/Memo.h"
#include "platform/RunProcess.h"

#include <QCoreApplication>

std::optional<TCommandTable> TNetwork_Settings::FCommandTable;
QPointer<TRunProcess> TNetwork_Settings::FProcess;
QPointer<TMemo> TNetwork_Settings::FMemo;
INetworkView *TNetwork_Settings::FView = nullptr;
QStringList TNetwork_Settings::FPendingOutput;

void TNetwork_Settings::GetDataCMD(TNetworkType AActionType, TMemo *AMemoResult)
{
    // Busy: a change-IP action is in progress and a command is still running.
    if (FProcess && FProcess->IsRunning() && FView && FView->ChangeIPInProgress()) {
        if (Application)
            Application->ShowMessage(BusyMessage);
        return;
    }

    // The report lists every action run; one still running is marked replaced.
    {
        const TCommandTable table = CommandTable();
        const auto command = IsDirectCommand(AActionType) ? table.find(AActionType) : table.end();
        TActionLog::Begin(AActionType, command != table.end() ? command->second : QString());
    }

    // Every action ends a command still running and starts on a fresh runner.
    delete FProcess.data();
    Create();

    FPendingOutput.clear();
    if (AMemoResult)
        AMemoResult->Clear();
    FMemo = AMemoResult;

    if (FView)
        FView->CommandStarted();

    if (IsDirectCommand(AActionType)) {
        const TCommandTable table = CommandTable();
        const auto command = table.find(AActionType);
        if (command != table.end())
            ExecuteCommandCMD(command->second, AActionType == ntLinkQualityTest ? LinkQualityWaitMs : 5000);
    } else if (IsElevatedScript(AActionType) && FView) {
        FView->ShowElevatedScript(ElevatedScript(AActionType));
    }
}

void TNetwork_Settings::Create()
{
    auto *runner = new TRunProcess(QCoreApplication::instance());
    runner->SetShowCommandInLog(true);
    runner->SetOnProcessOutput(&TNetwork_Settings::ProcessOutputHandler);
    // The lines of each stretch of output go into the panel as one change,
    // and the panel holds every line by the time the runner reports its end.
    QObject::connect(runner, &TRunProcess::outputDelivered, &FlushOutput);
    QObject::connect(runner, &TRunProcess::ended, &FlushOutput);
    QObject::connect(runner, &TRunProcess::ended, runner,
                     [runner] { TActionLog::Finish(runner->ExitCode(), runner->Crashed()); });
    FProcess = runner;

    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
        hooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &ReleaseProcess);
    }
}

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
        {ntChangeIP, QStringLiteral("pkexec systemctl restart NetworkManager")},
        {ntResetTCPStack, QStringLiteral("pkexec sysctl --system")},
        {ntClearDNS, QStringLiteral("resolvectl flush-caches")},
    };
}

TCommandTable TNetwork_Settings::DefaultCommands()
{
#ifdef Q_OS_WIN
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
    return FCommandTable ? *FCommandTable : DefaultCommands();
}

bool TNetwork_Settings::IsDirectCommand(TNetworkType action)
{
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
    return action >= ntTestWMIRepo && action <= ntValidateRestoreSystemFiles;
}

QStringList TNetwork_Settings::ElevatedScript(TNetworkType action)
{
    switch (action) {
    case ntTestWMIRepo:
        return {
            QStringLiteral("winmgmt/verifyrepository"),
            QStringLiteral("echo."),
            QStringLiteral("echo    Se estiver consistente não é necessario executar a reparacao"),
            QStringLiteral("echo."),
        };
    case ntRepairWMIRepo:
        return {
            QStringLiteral("sc config winmgmt start= disabled"),
            QStringLiteral("net stop winmgmt"),
            QStringLiteral(R"(Winmgmt /salvagerepository %windir%\System32\wbem)"),
            QStringLiteral(R"(Winmgmt /resetrepository %windir%\System32\wbem)"),
            QStringLiteral("sc config winmgmt start= auto"),
        };
    case ntResetNetbios:
        return {
            QStringLiteral("nbtstat -RR"),
            QStringLiteral("ipconfig /renew"),
            QStringLiteral("netsh winsock reset"),
        };
    case ntResetNetworkComponents:
        return {
            QStringLiteral("ipconfig /release"),
            QStringLiteral("ipconfig /renew"),
            QStringLiteral("arp -d *"),
            QStringLiteral("nbtstat -R"),
            QStringLiteral("ipconfig /flushdns"),
            QStringLiteral("ipconfig /registerdns"),
            QStringLiteral("netsh interface ip delete arpcache"),
            QStringLiteral("netsh advfirewall reset"),
            QStringLiteral("netsh branchcache reset"),
            QStringLiteral(R"(netsh int ip reset c:\resetlog.txt)"),
            QStringLiteral("netsh int ipv4 reset"),
            QStringLiteral("netsh int ipv6 reset"),
            QStringLiteral("netsh winsock reset catalog"),
            QStringLiteral("netsh winsock reset all"),
            QStringLiteral("netsh int ip reset all"),
            QStringLiteral("netsh int ip reset"),
            QStringLiteral("echo."),
            QStringLiteral("echo              Requer reinicialização para validação"),
            QStringLiteral("echo."),
        };
    case ntRestoreWindowsUpdate:
        return {
            QStringLiteral("net stop bits"),
            QStringLiteral("net stop wuauserv"),
            QStringLiteral("net stop Cryptsvc"),
            QStringLiteral("net stop msiserver"),
            QStringLiteral(R"(ren %windir%\SoftwareDistribution sd.old)"),
            QStringLiteral(R"(ren %windir%\system32\catroot2 catroot2.old)"),
            QStringLiteral(R"(regsvr32 c:\windows\system32\actxprxy.dll /s)"),
            QStringLiteral(R"(regsvr32 c:\windows\system32\jscript.dll /s)"),
            QStringLiteral(R"(regsvr32 c:\windows\system32\mshtml.dll /s)"),
            QStringLiteral(R"(regsvr32 c:\windows\system32\msjava.dll /s)"),
            QStringLiteral(R"(regsvr32 c:\windows\system32\msxml.dll /s)"),
            QStringLiteral(R"(regsvr32 c:\windows\system32\shdocvw.dll /s)"),
            QStringLiteral(R"(regsvr32 c:\windows\system32\vbscript.dll /s)"),
            QStringLiteral("regsvr32 cryptdlg.dll /s"),
            QStringLiteral("regsvr32 dssenh.dll /s"),
            QStringLiteral("regsvr32 gpkcsp.dll /s"),
            QStringLiteral("regsvr32 Initpki.dll /s"),
            QStringLiteral("regsvr32 jscript.dll /s"),
            QStringLiteral("regsvr32 Mshtml.dll /s"),
            QStringLiteral("regsvr32 Msjava.dll /s"),
            QStringLiteral("regsvr32 Mssip32.dll /s"),
            QStringLiteral("regsvr32 msxml.dll /s"),
            QStringLiteral("regsvr32 msxml2.dll /s"),
            QStringLiteral("regsvr32 msxml3.dll /s"),
            QStringLiteral("REGSVR32 MUCLTUI.DLL /s"),
            QStringLiteral("REGSVR32 MUWEB.DLL /s"),
            QStringLiteral("regsvr32 Oleaut32.dll /s"),
            QStringLiteral("REGSVR32 QMGR.DLL /s"),
            QStringLiteral("REGSVR32 QMGRPRXY.DLL /s"),
            QStringLiteral("regsvr32 rsaenh.dll /s"),
            QStringLiteral("regsvr32 sccbase.dll /s"),
            QStringLiteral("regsvr32 Shdocvw.dll /s"),
            QStringLiteral("regsvr32 shell32.dll /s"),
            QStringLiteral("regsvr32 slbcsp.dll /s"),
            QStringLiteral("regsvr32 Softpub.dll /s"),
            QStringLiteral("regsvr32 softpub.dll /s"),
            QStringLiteral("regsvr32 Urlmon.dll /s"),
            QStringLiteral("regsvr32 wintrust.dll /s "),
            QStringLiteral("regsvr32 wuapi.dll /s"),
            QStringLiteral("regsvr32 wuapi.dll /s"),
            QStringLiteral("regsvr32 wuaueng.dll /s"),
            QStringLiteral("regsvr32 wuaueng1.dll /s"),
            QStringLiteral("regsvr32 wuaueng1.dll /s"),
            QStringLiteral("regsvr32 wuaueng1.dll /s"),
            QStringLiteral("regsvr32 wucltui.dll /s"),
            QStringLiteral("regsvr32 wucltui.dll /s"),
            QStringLiteral("REGSVR32 WUCLTUX.DLL /s"),
            QStringLiteral("regsvr32 wups.dll /s"),
            QStringLiteral("regsvr32 wups.dll /s "),
            QStringLiteral("regsvr32 wups2.dll /s "),
            QStringLiteral("regsvr32 wuweb.dll /s"),
            QStringLiteral("regsvr32 wuweb.dll /s"),
            QStringLiteral("REGSVR32 WUWEBV.DLL /S"),
            QStringLiteral("regsvr32 Actxprxy.dll /s"),
            QStringLiteral("regsvr32 atl.dll /s"),
            QStringLiteral("regsvr32 Browseui.dll /s"),
            QStringLiteral("net start bits"),
            QStringLiteral("net start msiserver"),
            QStringLiteral("net start wuauserv"),
            QStringLiteral("net start Cryptsvc"),
        };
    case ntValidateRestoreSystemFiles:
        return {
            QStringLiteral("sfc /scannow"),
            QStringLiteral("echo."),
            QStringLiteral("echo              Requer reinicialização para validação"),
            QStringLiteral("echo."),
        };
    default:
        return {};
    }
}
