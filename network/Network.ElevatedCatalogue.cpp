/*
 * Supplies the texts for actions the user must run by hand with administrator rights: a guide, the
 * script lines, and, where no script applies, an explanation. These come per system: a Windows
 * command prompt or a Linux terminal using sudo. System() follows the build platform unless
 * SetSystem chose one, and every other function takes the system explicitly. LineBreak gives the
 * separator for joining script lines. TActionLog uses NoEquivalent to classify the records of
 * elevated actions.
 */
#include "network/Network.ElevatedCatalogue.h"

// Empty means the build platform decides.
std::optional<TElevatedCatalogue::TSystem> TElevatedCatalogue::FChosen;

namespace {

// The scripts for an administrator command prompt, as Windows runs them.
QStringList WindowsScript(TNetworkType action)
{
    // Only the six elevated actions have scripts, and any other action gets an empty list. cmd
    // expands the %windir% references when the user runs them.
    switch (action) {
    // Verifies the repository, then prints a note framed by blank `echo.` lines.
    case ntTestWMIRepo:
        return {
            QStringLiteral("winmgmt/verifyrepository"),
            QStringLiteral("echo."),
            QStringLiteral("echo    Se estiver consistente não é necessario executar a reparacao"),
            QStringLiteral("echo."),
        };
    case ntRepairWMIRepo:
        // Startup is set to disabled before the service is stopped, and set back to auto only
        // after the salvage and reset. The space after `start=` is required by sc's syntax.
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
        // Releases and renews the address first, then clears the ARP, NetBIOS and DNS caches, then
        // resets the firewall, BranchCache, IP and Winsock settings. It ends with a reminder that
        // a restart is required.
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
        // Stops four services, renames the update and catroot2 folders, silently (/s) re-registers
        // the listed libraries, then starts the services again.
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
        // Scans the system files, then prints the restart reminder.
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

// The same jobs in a terminal with sudo: a NetworkManager system with
// systemd-resolved, as the direct commands assume.
QStringList LinuxScript(TNetworkType action)
{
    // Only the two network resets have Linux scripts. Every other action gets an empty list, and
    // LinuxNoEquivalent covers the Windows-only ones.
    switch (action) {
    case ntResetNetbios:
        // Forget cached names, then drop and renew every address.
        return {
            QStringLiteral("sudo resolvectl flush-caches"),
            QStringLiteral("sudo nmcli networking off"),
            QStringLiteral("sudo nmcli networking on"),
        };
    case ntResetNetworkComponents:
        // Release, clear the neighbour (ARP) and DNS caches, reapply the
        // kernel's network settings, restart the network service, renew.
        return {
            QStringLiteral("sudo nmcli networking off"),
            QStringLiteral("sudo ip neighbour flush all"),
            QStringLiteral("sudo resolvectl flush-caches"),
            QStringLiteral("sudo sysctl --system"),
            QStringLiteral("sudo systemctl restart NetworkManager"),
            QStringLiteral("sudo nmcli networking on"),
        };
    default:
        return {};
    }
}

// Explains the four Windows-only actions. The two resets get empty text because they have a
// script.
QString LinuxNoEquivalent(TNetworkType action)
{
    switch (action) {
    case ntTestWMIRepo:
    case ntRepairWMIRepo:
        return QStringLiteral("O repositório WMI existe só no Windows: no Linux não há equivalente a verificar ou "
                              "reparar.");
    case ntRestoreWindowsUpdate:
        return QStringLiteral("O Windows Update existe só no Windows: no Linux as atualizações vêm do gerenciador de "
                              "pacotes da distribuição, e não há equivalente a restaurar.");
    case ntValidateRestoreSystemFiles:
        return QStringLiteral("A verificação de arquivos do sistema (sfc) existe só no Windows: no Linux não há "
                              "equivalente.");
    default:
        return {};
    }
}

} // namespace

TElevatedCatalogue::TSystem TElevatedCatalogue::System()
{
    // A system chosen through SetSystem overrides the build platform.
    if (FChosen)
        return *FChosen;
#ifdef Q_OS_WIN
    return TSystem::Windows;
#else
    return TSystem::Linux;
#endif
}

void TElevatedCatalogue::SetSystem(std::optional<TSystem> ASystem)
{
    FChosen = ASystem;
}

QString TElevatedCatalogue::LineBreak(TSystem ASystem)
{
    // Windows scripts are joined with CRLF, and Linux scripts with LF.
    return ASystem == TSystem::Windows ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

// Each guide holds five texts: an introduction, a step heading, two bullets and a caption for the
// box below. On Windows a script is always shown, so AWithScript is ignored there. On Linux, false
// gives the no-equivalent explanation and true gives the sudo instructions.
TElevatedCatalogue::TGuide TElevatedCatalogue::Guide(TSystem ASystem, bool AWithScript)
{
    if (ASystem == TSystem::Windows)
        return {
            QStringLiteral("Este procedimento requer permissões especiais e deve ser realizado diretamente no Prompt "
                           "de Comando (CMD) com privilégios de administrador. Por favor, siga as instruções abaixo "
                           "para garantir a execução correta:"),
            QStringLiteral("1. Abra o Prompt de Comando como Administrador:"),
            QStringLiteral("•  Clique com o botão direito no botão Iniciar do Windows e selecione \"Prompt de "
                           "Comando (Admin)\" ou \"Windows PowerShell (Admin)\"."),
            QStringLiteral("• Se solicitado pelo Controle de Conta de Usuário (UAC), clique em \"Sim\" para "
                           "permitir que o Prompt de Comando execute com privilégios administrativos."),
            QStringLiteral("Script para o Prompt de Comando"),
        };
    if (!AWithScript)
        return {
            QStringLiteral("Este procedimento é do Windows e não tem equivalente neste sistema: não há comandos "
                           "a executar no terminal."),
            QStringLiteral("1. Nada a executar como administrador:"),
            QStringLiteral("•  O quadro abaixo explica o motivo."),
            QStringLiteral("• Feche este aviso para voltar ao programa."),
            QStringLiteral("Observação para este sistema"),
        };
    return {
        QStringLiteral("Este procedimento requer permissões especiais e deve ser realizado diretamente em um "
                       "terminal, com sudo (privilégios de administrador). Por favor, siga as instruções abaixo "
                       "para garantir a execução correta:"),
        QStringLiteral("1. Abra um terminal como administrador:"),
        QStringLiteral("•  Abra o \"Terminal\" pelo menu de aplicativos (ou com Ctrl+Alt+T) e cole os comandos "
                       "abaixo; cada um começa com \"sudo\"."),
        QStringLiteral("• Quando o sudo pedir, digite a sua senha de usuário (ela não aparece na tela) e tecle "
                       "Enter para executar com privilégios administrativos."),
        QStringLiteral("Comandos para o terminal"),
    };
}

QStringList TElevatedCatalogue::Script(TNetworkType AAction, TSystem ASystem)
{
    // Any system other than Windows gets the Linux script.
    return ASystem == TSystem::Windows ? WindowsScript(AAction) : LinuxScript(AAction);
}

QString TElevatedCatalogue::NoEquivalent(TNetworkType AAction, TSystem ASystem)
{
    // Windows never has no-equivalent text, because every elevated action has a Windows script.
    return ASystem == TSystem::Windows ? QString() : LinuxNoEquivalent(AAction);
}
