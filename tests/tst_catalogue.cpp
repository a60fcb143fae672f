// The network catalogue as data: command tables, elevated scripts, and the
// machine identity's pure parts (version naming, name limits, os-release).
#include "config/Settings.h"
#include "network/FMX.Windows.DeviceInfo.h"
#include "network/Network.ElevatedCatalogue.h"
#include "network/Network.LinkQuality.h"
#include "network/Network.Settings.h"
#include "network/Network.SystemRepairs.h"

#include <QtTest>

#ifndef _WIN32
#include <unistd.h>
#endif

using TOSVersion = TWindowsInfoProvider::TOSVersion;
using TRegistryVersion = TWindowsInfoProvider::TRegistryVersion;

// Qt Test suite that checks the network catalogue as plain data: which actions are direct commands
// or elevated scripts, the Windows and Linux command tables and the host-name filter that feeds
// them, the elevated script texts against fixture files, and the machine-identity helpers that
// name Windows versions, refine them from registry values, limit name lengths and parse
// os-release. Each *_data function pairs with the slot of the same name, which QFETCHes its
// columns once per row. Some tests change state that lasts beyond the call (an environment
// variable, the command-table override, the chosen system) and reset it before returning, so later
// tests see the defaults. These three declarations let the types travel as QTest data columns.
Q_DECLARE_METATYPE(TNetworkType)
Q_DECLARE_METATYPE(TOSVersion)
Q_DECLARE_METATYPE(TRegistryVersion)

class TstCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs each *_data slot with the slot of the same name without the suffix and runs
    // that slot once per row.
    void actionKinds();
    void commandTables_data();
    void commandTables();
    void defaultTableFollowsTargetHost();
    void plainHostName_data();
    void plainHostName();
    void commandTableSeam();
    void scripts_data();
    void scripts();
    void scriptTrailingSpaces();
    void linuxCatalogue_data();
    void linuxCatalogue();
    void systemChosenInOnePlace();
    void windowsName_data();
    void windowsName();
    void registryRefinement_data();
    void registryRefinement();
    void nameLimits_data();
    void nameLimits();
    void osReleaseName_data();
    void osReleaseName();
    void identityOfThisMachine();
};

// Walks every ordinal below NetworkTypeCount and checks that no action is both a direct command
// and an elevated script, and that an action has a Windows script exactly when it is elevated.
void TstCatalogue::actionKinds()
{
    // The ordinals themselves are pinned beside the enum; here, which kind
    // each action is.
    int direct = 0;
    int elevated = 0;
    for (int i = 0; i < NetworkTypeCount; ++i) {
        const auto action = TNetworkType(i);
        QVERIFY(!(TNetwork_Settings::IsDirectCommand(action) && TNetwork_Settings::IsElevatedScript(action)));
        // A bool promotes to 0 or 1, so these sums count the actions of each kind.
        direct += TNetwork_Settings::IsDirectCommand(action);
        elevated += TNetwork_Settings::IsElevatedScript(action);
        // An empty Windows script is how the catalogue marks a non-elevated action, so emptiness
        // must mirror IsElevatedScript for every action.
        QCOMPARE(TElevatedCatalogue::Script(action, TElevatedCatalogue::TSystem::Windows).isEmpty(),
                 !TNetwork_Settings::IsElevatedScript(action));
    }
    // A direct count of 8 matches the size that commandTables requires of each platform table.
    QCOMPARE(direct, 8);
    QCOMPARE(elevated, 6);
    // Link quality counts as a direct command even though it runs this program rather than a
    // system tool.
    QVERIFY(TNetwork_Settings::IsDirectCommand(ntLinkQualityTest));
    QVERIFY(!TNetwork_Settings::IsElevatedScript(ntLinkQualityTest));
}

// Each row gives one direct action with its expected Windows and Linux command lines for the
// target host.example; the host appears only in the ping, trace and link-quality rows.
void TstCatalogue::commandTables_data()
{
    QTest::addColumn<TNetworkType>("action");
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("linuxLine");
    QTest::newRow("ntComputerInfo") << ntComputerInfo << "netsh interface ip show config" << "ip address show";
    QTest::newRow("ntShowArpTable") << ntShowArpTable << "arp -a" << "ip neighbour show";
    QTest::newRow("ntPingTest") << ntPingTest << "ping host.example" << "ping -c 4 host.example";
    QTest::newRow("ntTraceRoute") << ntTraceRoute << "tracert host.example" << "tracepath host.example";
    // The link-quality test runs this program itself, the same on both.
    const QString linkQuality = TLinkQuality::CommandLine(QStringLiteral("host.example"));
    // Both columns come from the same TLinkQuality::CommandLine call, so this row follows that
    // builder rather than a fixed literal.
    QTest::newRow("ntLinkQualityTest") << ntLinkQualityTest << linkQuality << linkQuality;
    // The Linux repairs go through the system's services, by this program.
    QTest::newRow("ntChangeIP") << ntChangeIP << "netsh interface ip reset"
                                << TSystemRepairs::CommandLine(TSystemRepairs::RenewAddressSwitch);
    // Resetting TCP on Linux reloads the sysctl settings through pkexec, written here as a
    // literal, unlike the two TSystemRepairs rows on either side of it.
    QTest::newRow("ntResetTCPStack") << ntResetTCPStack << "netsh int ip reset" << "pkexec sysctl --system";
    QTest::newRow("ntClearDNS") << ntClearDNS << "ipconfig /flushdns"
                                << TSystemRepairs::CommandLine(TSystemRepairs::FlushDnsSwitch);
}

// Builds both tables for host.example on every row, requires each to hold exactly 8 entries, and
// compares the action's text in each table.
void TstCatalogue::commandTables()
{
    QFETCH(TNetworkType, action);
    QFETCH(QString, windows);
    QFETCH(QString, linuxLine);
    const TCommandTable win = TNetwork_Settings::WindowsCommands(QStringLiteral("host.example"));
    const TCommandTable lin = TNetwork_Settings::LinuxCommands(QStringLiteral("host.example"));
    QCOMPARE(win.size(), size_t(8));
    QCOMPARE(lin.size(), size_t(8));
    QVERIFY(win.count(action));
    QCOMPARE(win.at(action), windows);
    QCOMPARE(lin.at(action), linuxLine);
}

// DefaultCommands reads the target host from QUILLMAR_TARGET_HOST and builds the table for the
// platform the tests were compiled for. The test saves the variable first so it can put it back at
// the end.
void TstCatalogue::defaultTableFollowsTargetHost()
{
#ifdef Q_OS_WIN
    // A pointer to the static builder lets the same comparisons run on either platform.
    const auto platformTable = &TNetwork_Settings::WindowsCommands;
#else
    const auto platformTable = &TNetwork_Settings::LinuxCommands;
#endif
    const QByteArray saved = qgetenv("QUILLMAR_TARGET_HOST");
    // This is kept apart from the value because qgetenv returns an empty array both when the
    // variable is unset and when it is set to an empty string.
    const bool had = qEnvironmentVariableIsSet("QUILLMAR_TARGET_HOST");

    qputenv("QUILLMAR_TARGET_HOST", "mirror.example.org");
    QCOMPARE(TNetwork_Settings::DefaultCommands(), platformTable(QStringLiteral("mirror.example.org")));

    // Anything that is not a plain host name must never reach a command line.
    qputenv("QUILLMAR_TARGET_HOST", "-f example.org");
    // '-f example.org' starts with a hyphen and holds a space, so it is not a plain host name and
    // the table is not built from it.
    const TCommandTable refused = TNetwork_Settings::DefaultCommands();
    QVERIFY(!refused.at(ntPingTest).contains(QLatin1String("-f example.org")));
    // A refused value falls back to the same table as the built-in default host.
    QCOMPARE(refused, platformTable(QStringLiteral("amazon.com")));

    // Restores the environment, so any later DefaultCommands call in this process sees the
    // original target again.
    if (had)
        qputenv("QUILLMAR_TARGET_HOST", saved);
    else
        qunsetenv("QUILLMAR_TARGET_HOST");
}

// Cases for Settings::IsPlainHostName. Accepted are dotted labels of letters, digits and inner
// hyphens, a dotted IPv4 address and one trailing dot. Refused are empty input, line breaks
// anywhere, spaces, shell separators, a hyphen at either end of a label, empty labels and anything
// past the length limits.
void TstCatalogue::plainHostName_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("plain");
    QTest::newRow("default") << "amazon.com" << true;
    QTest::newRow("address") << "127.0.0.1" << true;
    QTest::newRow("hyphen inside") << "my-host.example.org" << true;
    QTest::newRow("single label") << "localhost" << true;
    // 63 characters is the longest label accepted; the next row shows that 64 is refused.
    QTest::newRow("label of 63") << QString(63, QLatin1Char('a')) + ".com" << true;
    QTest::newRow("label of 64") << QString(64, QLatin1Char('a')) + ".com" << false;
    QTest::newRow("final line feed") << "amazon.com\n" << false;
    QTest::newRow("line feed in a label") << "amazon\n.com" << false;
    QTest::newRow("final carriage return") << "amazon.com\r" << false;
    QTest::newRow("leading line feed") << "\namazon.com" << false;
    QTest::newRow("option") << "-f" << false;
    QTest::newRow("second argument") << "a.com -t 1" << false;
    QTest::newRow("leading hyphen") << "-a.com" << false;
    QTest::newRow("trailing hyphen") << "a-.com" << false;
    QTest::newRow("empty label") << "a..com" << false;
    // One trailing dot marks a fully qualified name and does not count as an empty label, but a
    // lone dot and two trailing dots are refused.
    QTest::newRow("trailing dot (fully qualified)") << "amazon.com." << true;
    QTest::newRow("dot alone") << "." << false;
    QTest::newRow("two trailing dots") << "amazon.com.." << false;
    // Labels of 63, 63, 63 and 61 characters plus three dots make 253 characters, the longest name
    // accepted; the final dot brings the string to 254 but is not counted against the limit.
    QTest::newRow("253 and a trailing dot")
        << QString(63, QLatin1Char('a')) + '.' + QString(63, QLatin1Char('b')) + '.' + QString(63, QLatin1Char('c')) +
               '.' + QString(61, QLatin1Char('d')) + '.'
        << true;
    QTest::newRow("shell") << "a.com;reboot" << false;
    QTest::newRow("empty") << "" << false;
    // 254 characters with no dot is refused both as a name over 253 characters and as a label over
    // 63.
    QTest::newRow("too long") << QString(254, QLatin1Char('a')) << false;
}

void TstCatalogue::plainHostName()
{
    QFETCH(QString, host);
    QFETCH(bool, plain);
    QCOMPARE(Settings::IsPlainHostName(host), plain);
}

// SetCommandTable installs an override that CommandTable returns as it is, even a one-entry table.
// Passing std::nullopt removes the override, and CommandTable goes back to DefaultCommands.
// Without that reset the override would stay in place for later tests.
void TstCatalogue::commandTableSeam()
{
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntPingTest, QStringLiteral("harmless")}});
    QCOMPARE(TNetwork_Settings::CommandTable().size(), size_t(1));
    QCOMPARE(TNetwork_Settings::CommandTable().at(ntPingTest), QStringLiteral("harmless"));
    TNetwork_Settings::SetCommandTable(std::nullopt);
    QCOMPARE(TNetwork_Settings::CommandTable(), TNetwork_Settings::DefaultCommands());
}

// One row per elevated action; the row tag also serves as the base name of the fixture file that
// scripts() opens.
void TstCatalogue::scripts_data()
{
    // Each script as the overlay shows it, one file per action in
    // fixtures/scripts, one line per script line.
    QTest::addColumn<TNetworkType>("action");
    const QList<QPair<TNetworkType, const char *>> scripts{
        {ntTestWMIRepo, "ntTestWMIRepo"},
        {ntRepairWMIRepo, "ntRepairWMIRepo"},
        {ntResetNetbios, "ntResetNetbios"},
        {ntResetNetworkComponents, "ntResetNetworkComponents"},
        {ntRestoreWindowsUpdate, "ntRestoreWindowsUpdate"},
        {ntValidateRestoreSystemFiles, "ntValidateRestoreSystemFiles"},
    };
    // Each tag must match a file name in fixtures/scripts, since scripts() builds the path from
    // currentDataTag().
    for (const auto &[action, name] : scripts)
        QTest::newRow(name) << action;
}

// Reads fixtures/scripts/<tag>.txt and compares it with the Windows script, one line at a time and
// then by count, so a mismatch names the first line that differs.
void TstCatalogue::scripts()
{
    QFETCH(TNetworkType, action);
    QFile file(QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/scripts/") + QString::fromLatin1(QTest::currentDataTag()) +
               QStringLiteral(".txt"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QString text = QString::fromUtf8(file.readAll());
    // The file must end in one line feed, which is chopped before the split; otherwise split would
    // add an empty last line. For example "a\nb\n" becomes [a, b].
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
    // Windows keeps these texts whatever system runs the tests.
    const QStringList actual = TElevatedCatalogue::Script(action, TElevatedCatalogue::TSystem::Windows);
    // On Windows every elevated action has a script, so no "no equivalent" sentence may come with
    // it.
    QVERIFY(TElevatedCatalogue::NoEquivalent(action, TElevatedCatalogue::TSystem::Windows).isEmpty());
    // Only the shared prefix is compared here; a difference in length is caught by the size check
    // after the loop.
    for (qsizetype i = 0; i < qMin(actual.size(), lines.size()); ++i)
        QVERIFY2(actual[i] == lines[i], qPrintable(QStringLiteral("line %1: [%2] != [%3]").arg(i + 1).arg(actual[i], lines[i])));
    QCOMPARE(actual.size(), lines.size());
}

// The loop takes ntTestWMIRepo through ntValidateRestoreSystemFiles as the ordinal range of the
// elevated actions and records, for each Windows script, which lines end in a space.
void TstCatalogue::scriptTrailingSpaces()
{
    // Lines 38, 49 and 50 of the Windows Update script end in a space; no
    // other script line does.
    for (int i = ntTestWMIRepo; i <= ntValidateRestoreSystemFiles; ++i) {
        const QStringList lines = TElevatedCatalogue::Script(TNetworkType(i), TElevatedCatalogue::TSystem::Windows);
        QList<int> trailing;
        for (qsizetype n = 0; n < lines.size(); ++n)
            if (lines[n].endsWith(QLatin1Char(' ')))
                trailing.append(int(n + 1));
        const QList<int> expected = i == ntRestoreWindowsUpdate ? QList<int>({38, 49, 50}) : QList<int>();
        QCOMPARE(trailing, expected);
    }
}

// mustRun lists commands that must appear somewhere in the script, not its full text, so extra
// lines are allowed. An empty lacking means a script is expected and no sentence.
void TstCatalogue::linuxCatalogue_data()
{
    // Each elevated action on Linux: its script (the commands it must run),
    // or no script and the sentence naming what Linux lacks.
    QTest::addColumn<TNetworkType>("action");
    QTest::addColumn<QStringList>("mustRun");
    QTest::addColumn<QString>("lacking");
    QTest::newRow("test WMI") << ntTestWMIRepo << QStringList() << "WMI";
    QTest::newRow("repair WMI") << ntRepairWMIRepo << QStringList() << "WMI";
    // On Linux the NetBIOS reset has a script of its own rather than a no-equivalent sentence.
    QTest::newRow("renew address") << ntResetNetbios
                                    << QStringList{"sudo resolvectl flush-caches", "sudo nmcli networking on"} << "";
    QTest::newRow("reset components")
        << ntResetNetworkComponents
        << QStringList{"sudo ip neighbour flush all", "sudo resolvectl flush-caches",
                       "sudo systemctl restart NetworkManager", "sudo nmcli networking on"}
        << "";
    QTest::newRow("Windows Update") << ntRestoreWindowsUpdate << QStringList() << "Windows Update";
    QTest::newRow("system files") << ntValidateRestoreSystemFiles << QStringList() << "sfc";
}

// The system is passed explicitly, so the result does not depend on the host that runs the tests.
void TstCatalogue::linuxCatalogue()
{
    QFETCH(TNetworkType, action);
    QFETCH(QStringList, mustRun);
    QFETCH(QString, lacking);
    const auto onLinux = TElevatedCatalogue::TSystem::Linux;
    const QStringList script = TElevatedCatalogue::Script(action, onLinux);
    const QString sentence = TElevatedCatalogue::NoEquivalent(action, onLinux);
    // One or the other, never both, never neither.
    QCOMPARE(script.isEmpty(), !lacking.isEmpty());
    QCOMPARE(sentence.isEmpty(), lacking.isEmpty());
    for (const QString &command : mustRun)
        QVERIFY2(script.contains(command), qPrintable(command));
    // Every line is a command for a terminal with sudo, none a Windows one.
    const QRegularExpression windowsOnly(QStringLiteral(R"(netsh|ipconfig|nbtstat|winmgmt|regsvr32|%windir%|\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString &line : script) {
        // The prefix includes the space, so a word that merely starts with "sudo" does not pass.
        QVERIFY2(line.startsWith(QLatin1String("sudo ")), qPrintable(line));
        QVERIFY2(!windowsOnly.match(line).hasMatch(), qPrintable(line));
    }
    // The sentence is one sentence that names what is missing.
    if (!lacking.isEmpty()) {
        QVERIFY(sentence.contains(lacking));
        QVERIFY(sentence.contains(QLatin1String("Linux")));
        QVERIFY(sentence.endsWith(QLatin1Char('.')));
        // The whole sentence may hold only one period, the final one; a version number such as
        // "12.1" inside it would fail.
        QCOMPARE(sentence.count(QLatin1Char('.')), 1);
    }
}

// System() defaults to the compile-time platform. SetSystem overrides it until it is reset with
// std::nullopt. While the override is in place, TNetwork_Settings::ElevatedScript must return the
// chosen system's script for every elevated action.
void TstCatalogue::systemChosenInOnePlace()
{
    using S = TElevatedCatalogue::TSystem;
#ifdef Q_OS_WIN
    const S running = S::Windows;
#else
    const S running = S::Linux;
#endif
    QCOMPARE(TElevatedCatalogue::System(), running);
    // Both systems are tried, so on either host one pass forces the other system.
    for (const S other : {S::Windows, S::Linux}) {
        TElevatedCatalogue::SetSystem(other);
        QCOMPARE(TElevatedCatalogue::System(), other);
        // The dispatcher's script is the chosen system's.
        for (int i = ntTestWMIRepo; i <= ntValidateRestoreSystemFiles; ++i)
            QCOMPARE(TNetwork_Settings::ElevatedScript(TNetworkType(i)),
                     TElevatedCatalogue::Script(TNetworkType(i), other));
    }
    // Without this reset the last system chosen in the loop, Linux, would remain for later
    // callers.
    TElevatedCatalogue::SetSystem(std::nullopt);
    QCOMPARE(TElevatedCatalogue::System(), running);
    // The instructions speak of the system's own prompt.
    QVERIFY(TElevatedCatalogue::Guide(S::Windows).StepTitle.contains(QLatin1String("Prompt de Comando")));
    QVERIFY(TElevatedCatalogue::Guide(S::Linux).OpenStep.contains(QLatin1String("sudo")));
    QVERIFY(!TElevatedCatalogue::Guide(S::Linux).Warning.contains(QLatin1String("CMD")));
}

// Builds a TOSVersion field by field; x64 and r2 default to false because only the 5.2 rows set
// them.
static TOSVersion V(int major, int minor, int build, bool workstation, bool x64 = false, bool r2 = false)
{
    TOSVersion v;
    v.Major = major;
    v.Minor = minor;
    v.Build = build;
    v.Workstation = workstation;
    v.X64 = x64;
    v.R2 = r2;
    return v;
}

// Expected names by major.minor, the workstation flag and the build. Each row runs through
// WindowsName alone.
void TstCatalogue::windowsName_data()
{
    QTest::addColumn<TOSVersion>("version");
    QTest::addColumn<QString>("name");
    QTest::newRow("5.0") << V(5, 0, 2195, true) << "Windows 2000";
    QTest::newRow("5.0 server") << V(5, 0, 2195, false) << "Windows 2000";
    QTest::newRow("5.1") << V(5, 1, 2600, true) << "Windows XP";
    // 5.2 is XP only on an x64 workstation, where the R2 flag is ignored; any other 5.2 is Server
    // 2003, with R2 added when the flag is set.
    QTest::newRow("5.2 workstation x64") << V(5, 2, 3790, true, true) << "Windows XP";
    QTest::newRow("5.2 workstation x64 R2 flag") << V(5, 2, 3790, true, true, true) << "Windows XP";
    QTest::newRow("5.2 server R2") << V(5, 2, 3790, false, true, true) << "Windows Server 2003 R2";
    QTest::newRow("5.2 workstation x86 R2") << V(5, 2, 3790, true, false, true) << "Windows Server 2003 R2";
    QTest::newRow("5.2 server") << V(5, 2, 3790, false, true) << "Windows Server 2003";
    QTest::newRow("5.2 workstation x86") << V(5, 2, 3790, true) << "Windows Server 2003";
    QTest::newRow("6.0 ws") << V(6, 0, 6002, true) << "Windows Vista";
    QTest::newRow("6.0 server") << V(6, 0, 6002, false) << "Windows Server 2008";
    QTest::newRow("6.1 ws") << V(6, 1, 7601, true) << "Windows 7";
    QTest::newRow("6.1 server") << V(6, 1, 7601, false) << "Windows Server 2008 R2";
    QTest::newRow("6.2 ws") << V(6, 2, 9200, true) << "Windows 8";
    QTest::newRow("6.2 server") << V(6, 2, 9200, false) << "Windows Server 2012";
    QTest::newRow("6.3 ws") << V(6, 3, 9600, true) << "Windows 8.1";
    QTest::newRow("6.3 server") << V(6, 3, 9600, false) << "Windows Server 2012 R2";
    // For 10.0 the build decides. Workstation builds from 22000 up are Windows 11 and those below
    // are 10. Server builds below 17763 are 2016, those below 20348 are 2019, and from 20348 up
    // 2022. There are rows on both sides of each threshold, such as 21999 and 22000.
    QTest::newRow("10 ws 19045") << V(10, 0, 19045, true) << "Windows 10";
    QTest::newRow("10 ws 21999") << V(10, 0, 21999, true) << "Windows 10";
    QTest::newRow("10 ws 22000") << V(10, 0, 22000, true) << "Windows 11";
    QTest::newRow("10 ws 26100") << V(10, 0, 26100, true) << "Windows 11";
    QTest::newRow("10 server 14393") << V(10, 0, 14393, false) << "Windows Server 2016";
    QTest::newRow("10 server 17762") << V(10, 0, 17762, false) << "Windows Server 2016";
    QTest::newRow("10 server 17763") << V(10, 0, 17763, false) << "Windows Server 2019";
    QTest::newRow("10 server 20347") << V(10, 0, 20347, false) << "Windows Server 2019";
    QTest::newRow("10 server 20348") << V(10, 0, 20348, false) << "Windows Server 2022";
    QTest::newRow("10 server 26100") << V(10, 0, 26100, false) << "Windows Server 2022";
    // Versions outside the table, whether older, in between or newer, fall back to the plain
    // "Windows".
    QTest::newRow("4.0") << V(4, 0, 1381, true) << "Windows";
    QTest::newRow("6.4") << V(6, 4, 9800, true) << "Windows";
    QTest::newRow("10.1") << V(10, 1, 22000, true) << "Windows";
    QTest::newRow("11.0") << V(11, 0, 30000, true) << "Windows";
    // Hostile registry values: no overflow, no alias of another version.
    QTest::newRow("major 0x80000000") << V(int(0x80000000u), 0, 22631, true) << "Windows";
    QTest::newRow("major 0x7FFFFFFF") << V(0x7FFFFFFF, 0x7FFFFFFF, 22631, true) << "Windows";
    // If versions were compared as major*100+minor, 9.100 would equal 10.0; a name is picked only
    // for an exact major and minor pair.
    QTest::newRow("9.100 is not 10.0") << V(9, 100, 19045, true) << "Windows";
    QTest::newRow("10.-1 is not 9.99") << V(10, -1, 19045, true) << "Windows";
}

void TstCatalogue::windowsName()
{
    QFETCH(TOSVersion, version);
    QFETCH(QString, name);
    QCOMPARE(TWindowsInfoProvider::WindowsName(version), name);
}

// Every registry value is optional, so the rows can leave any of them absent and test each
// fallback.
static TRegistryVersion R(std::optional<quint32> major, std::optional<quint32> minor, std::optional<QString> current,
                          std::optional<QString> build, std::optional<QString> buildNumber)
{
    TRegistryVersion r;
    r.CurrentMajorVersionNumber = major;
    r.CurrentMinorVersionNumber = minor;
    r.CurrentVersion = std::move(current);
    r.CurrentBuild = std::move(build);
    r.CurrentBuildNumber = std::move(buildNumber);
    return r;
}

// As the rows show, the major and minor DWORDs win over CurrentVersion when present.
// CurrentVersion is used only when it has exactly two parts, and each part only if it is numeric.
// The build comes from whichever of CurrentBuild or CurrentBuildNumber holds a number. Anything
// missing or unusable keeps the starting value.
void TstCatalogue::registryRefinement_data()
{
    QTest::addColumn<TRegistryVersion>("registry");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("name");
    // The query reports 6.2 build 9200 (what an unmanifested program sees).
    QTest::newRow("dwords win11") << R(10, 0, QStringLiteral("6.3"), QStringLiteral("22631"), QStringLiteral("22631"))
                                  << 10 << 0 << 22631 << "Windows 11";
    QTest::newRow("dwords win10") << R(10, 0, QStringLiteral("6.3"), QStringLiteral("19045"), std::nullopt) << 10 << 0
                                  << 19045 << "Windows 10";
    QTest::newRow("string version 6.3") << R(std::nullopt, std::nullopt, QStringLiteral("6.3"),
                                             QStringLiteral("9600"), std::nullopt)
                                        << 6 << 3 << 9600 << "Windows 8.1";
    // Three parts make the whole string unusable, so the starting 6.2 stays and the name is
    // Windows 8.
    QTest::newRow("string version of three parts ignored")
        << R(std::nullopt, std::nullopt, QStringLiteral("6.3.1"), QStringLiteral("9600"), std::nullopt) << 6 << 2
        << 9600 << "Windows 8";
    // The parts are taken one by one: "x" leaves the major at 6 while "3" still sets the minor,
    // giving 6.3, named Windows 8.1, with the build left at 9200.
    QTest::newRow("string version part not a number")
        << R(std::nullopt, std::nullopt, QStringLiteral("x.3"), std::nullopt, std::nullopt) << 6 << 3 << 9200
        << "Windows 8.1";
    // "abc" in CurrentBuild is skipped, and the build comes from CurrentBuildNumber.
    QTest::newRow("build from CurrentBuildNumber")
        << R(10, 0, std::nullopt, QStringLiteral("abc"), QStringLiteral("22000")) << 10 << 0 << 22000 << "Windows 11";
    // Without build values, 10.0 keeps build 9200, which is below 22000, so it is named Windows
    // 10.
    QTest::newRow("no build values") << R(10, 0, std::nullopt, std::nullopt, std::nullopt) << 10 << 0 << 9200
                                     << "Windows 10";
    QTest::newRow("nothing in the registry") << R(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)
                                             << 6 << 2 << 9200 << "Windows 8";
    // The unsigned DWORD 0x80000000 lands in the int Major as the most negative int, and the name
    // lookup then gives plain "Windows".
    QTest::newRow("major dword 0x80000000") << R(0x80000000u, 0, std::nullopt, QStringLiteral("22631"), std::nullopt)
                                            << int(0x80000000u) << 0 << 22631 << "Windows";
}

// Every row starts from 6.2 build 9200 workstation, the version the query reports, and checks the
// three numbers and the resulting name.
void TstCatalogue::registryRefinement()
{
    QFETCH(TRegistryVersion, registry);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(QString, name);
    const TOSVersion v = TWindowsInfoProvider::ApplyRegistry(V(6, 2, 9200, true), registry);
    QCOMPARE(v.Major, major);
    QCOMPARE(v.Minor, minor);
    QCOMPARE(v.Build, build);
    QCOMPARE(TWindowsInfoProvider::WindowsName(v), name);
}

// 15 characters fit the computer-name capacity and 16 do not; 255 fit the user-name capacity and
// 256 do not; an empty name never fits.
void TstCatalogue::nameLimits_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<bool>("fits");
    QTest::newRow("computer name of 15") << 15 << int(TWindowsInfoProvider::ComputerNameCapacity) << true;
    QTest::newRow("computer name of 16") << 16 << int(TWindowsInfoProvider::ComputerNameCapacity) << false;
    QTest::newRow("user name of 255") << 255 << int(TWindowsInfoProvider::UserNameCapacity) << true;
    QTest::newRow("user name of 256") << 256 << int(TWindowsInfoProvider::UserNameCapacity) << false;
    QTest::newRow("empty") << 0 << int(TWindowsInfoProvider::UserNameCapacity) << false;
}

void TstCatalogue::nameLimits()
{
    QFETCH(int, length);
    QFETCH(int, capacity);
    QFETCH(bool, fits);
    const QString name(length, QLatin1Char('n'));
    // A name that does not fit becomes "Desconhecido", the same placeholder that
    // identityOfThisMachine rejects for the user name.
    QCOMPARE(TWindowsInfoProvider::NameThatFits(name, capacity), fits ? name : QStringLiteral("Desconhecido"));
}

// os-release content as raw bytes. PRETTY_NAME wins wherever it appears. NAME is the fallback when
// PRETTY_NAME is missing or empty. Double or single quotes are removed, backslash escapes are
// undone and the text is read as UTF-8. With neither key the result is an empty string.
void TstCatalogue::osReleaseName_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::newRow("debian") << QByteArray("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n")
                            << "Debian GNU/Linux 12 (bookworm)";
    QTest::newRow("pretty after name") << QByteArray("NAME=Fedora\nPRETTY_NAME='Fedora Linux 40'\n")
                                       << "Fedora Linux 40";
    QTest::newRow("only name") << QByteArray("ID=arch\nNAME=\"Arch Linux\"\n") << "Arch Linux";
    QTest::newRow("escapes") << QByteArray("PRETTY_NAME=\"Say \\\"hi\\\" OS\"\n") << "Say \"hi\" OS";
    QTest::newRow("utf-8") << QByteArray("PRETTY_NAME=\"Sistema \xc3\xa9\"\n") << QString::fromUtf8("Sistema é");
    QTest::newRow("empty pretty falls back") << QByteArray("PRETTY_NAME=\"\"\nNAME=Alpine\n") << "Alpine";
    QTest::newRow("nothing") << QByteArray("ID=x\n") << QString();
}

void TstCatalogue::osReleaseName()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QCOMPARE(TWindowsInfoProvider::OsReleaseName(file), name);
}

// Runs against the real machine: the version string must be non-empty and the same on a second
// call. Off Windows, the computer name must equal the result of gethostname, and the user name
// must be neither empty nor the "Desconhecido" placeholder.
void TstCatalogue::identityOfThisMachine()
{
    const QString version = TWindowsInfoProvider::GetWindowsVersion();
    QVERIFY(!version.isEmpty());
    QCOMPARE(TWindowsInfoProvider::GetWindowsVersion(), version);
#ifndef Q_OS_WIN
    // The buffer starts zeroed and one byte is held back, so the name stays null-terminated even
    // if gethostname truncates it without adding a terminator.
    char host[256] = {};
    QCOMPARE(::gethostname(host, sizeof host - 1), 0);
    QCOMPARE(TWindowsInfoProvider::GetComputerName(), QString::fromLocal8Bit(host));
    QVERIFY(!TWindowsInfoProvider::GetUserName().isEmpty());
    QVERIFY(TWindowsInfoProvider::GetUserName() != QStringLiteral("Desconhecido"));
#endif
}

// This suite needs no windows, so it runs under the GUI-less test main.
QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
