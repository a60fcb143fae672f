#pragma once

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

// Command line of each action that runs a command directly.
using TCommandTable = std::map<TNetworkType, QString>;

// The network tools: catalogue, dispatcher, command runner use and the
// identity header. Class-level only.
class TNetwork_Settings
{
public:
    TNetwork_Settings() = delete;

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
    // The script an elevated action offers, one entry per line; empty for the
    // other actions.
    static QStringList ElevatedScript(TNetworkType action);

private:
    static std::optional<TCommandTable> FCommandTable;
};
