#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// The network actions, in the order of their ordinals (0 to 13).
enum TNetworkType : int {
    ntComputerInfo,
    ntShowArpTable,
    ntPingTest,
    ntTraceRoute,
    ntLinkQualityTest,
    ntChangeIP,
    ntResetTCPStack,
    ntClearDNS,
    ntTestWMIRepo,
    ntRepairWMIRepo,
    ntResetNetbios,
    ntResetNetworkComponents,
    ntRestoreWindowsUpdate,
    ntValidateRestoreSystemFiles,
};
inline constexpr int NetworkTypeCount = 14;
// The ordinals are part of each action's identity: the first, the last and
// the ones around the inert member pin the whole order.
static_assert(ntComputerInfo == 0 && ntTraceRoute == 3 && ntLinkQualityTest == 4 && ntChangeIP == 5 &&
              ntClearDNS == 7 && ntTestWMIRepo == 8 && ntResetNetbios == 10 && ntValidateRestoreSystemFiles == 13);
static_assert(NetworkTypeCount == ntValidateRestoreSystemFiles + 1);

class TMemo;
class TRunProcess;

// What the network tools need from the main window; its controller
// implements it and registers itself as TNetwork_Settings::FView.
class INetworkView
{
public:
    // A change-IP command was started and the runner has not been seen idle
    // since.
    virtual bool ChangeIPInProgress() const = 0;
    // A command has just been started: the window watches the runner until
    // it is idle.
    virtual void CommandStarted() = 0;
    // The identity header: computer name, user name, system version.
    virtual void SetHeaderNetwork(const QString &namePC, const QString &nomeUser, const QString &so) = 0;
    // Shows an elevated action's script, one entry per line, in the overlay;
    // or, where this system has no equivalent, the sentence that says so.
    virtual void ShowElevatedScript(const QStringList &script, const QString &noEquivalent) = 0;

protected:
    ~INetworkView() = default;
};

// Command line of each action that runs a command directly.
using TCommandTable = std::map<TNetworkType, QString>;

// The network tools: catalogue, dispatcher, command runner use and the
// identity header. Class-level only.
class TNetwork_Settings
{
public:
    TNetwork_Settings() = delete;

    // The one shared runner, replaced for every action; ended with the program.
    static QPointer<TRunProcess> FProcess;
    // The panel that receives output lines (not owned).
    static QPointer<TMemo> FMemo;
    // The main window, while it exists (not owned); without it the actions
    // still run, with nothing else to update.
    static INetworkView *FView;

    // Performs one network action (see the catalogue below) with its output
    // going to AMemoResult.
    static void GetDataCMD(TNetworkType AActionType, TMemo *AMemoResult);
    // Makes a fresh runner in FProcess (the caller releases the old one).
    static void Create();
    // Runs ACommand with a 5 s wait (AWaitMs), then closes the output with
    // "Success!", "Failed! (exit code N)", "Failed! (signal N)" or, when the
    // command still runs, an empty line.
    // Throws ERunProcessError when the command cannot be started.
    static void ExecuteCommandCMD(const QString &ACommand, quint32 AWaitMs = 5000);
    // The link-quality test runs about 10 s: its closing line waits for it.
    static constexpr quint32 LinkQualityWaitMs = 30000;
    static void ProcessOutputHandler(QObject *Sender, const QString &AOutput);
    // Fills the identity header of the main window.
    static void LoadInfoHeaderNetwork();
    // Ends a command that is still running (the program is closing).
    static void ReleaseProcess();
    // Puts output lines received so far into the panel.
    static void FlushOutput();

    static inline const QString BusyMessage = QStringLiteral("Aguarde a finalização do comando anterior!!");

    // The command lines as Windows runs them, and the Linux equivalents.
    static TCommandTable WindowsCommands(const QString &targetHost);
    static TCommandTable LinuxCommands(const QString &targetHost);
    // This platform's table with the configured target host.
    static TCommandTable DefaultCommands();

    // The table the dispatcher runs from. Tests put harmless commands here;
    // std::nullopt goes back to DefaultCommands().
    static void SetCommandTable(std::optional<TCommandTable> table);
    static TCommandTable CommandTable();

    static bool IsDirectCommand(TNetworkType action);
    static bool IsElevatedScript(TNetworkType action);
    // The script an elevated action offers on this system, one entry per
    // line; empty for the other actions and where the system has no
    // equivalent (see TElevatedCatalogue).
    static QStringList ElevatedScript(TNetworkType action);

private:
    static std::optional<TCommandTable> FCommandTable;
    // Lines handed over but not yet in the panel: they go in together at the
    // end of each stretch of the runner's output handling, since every change
    // of a text area costs about as much as its text is long.
    static QStringList FPendingOutput;
};
