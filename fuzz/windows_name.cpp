// The operating-system name as the Windows build works it out: the version
// query's raw values, refined from raw registry values when above 6.1, then
// named by the table; and the os-release reading of the other platforms.
// Invariants: the name is one of the table's names, it is the bare "Windows"
// exactly when major.minor is not a version the table knows, and it is the
// name a plain reference of the table gives (with the build thresholds that
// tell Windows 10 from 11 and the three servers of 10.0 apart).
#include "FuzzCheck.h"
#include "network/FMX.Windows.DeviceInfo.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

using TOSVersion = TWindowsInfoProvider::TOSVersion;
using TRegistryVersion = TWindowsInfoProvider::TRegistryVersion;

const QSet<QString> &TableNames()
{
    static const QSet<QString> names{
        QStringLiteral("Windows"),
        QStringLiteral("Windows 2000"),
        QStringLiteral("Windows XP"),
        QStringLiteral("Windows Server 2003"),
        QStringLiteral("Windows Server 2003 R2"),
        QStringLiteral("Windows Vista"),
        QStringLiteral("Windows Server 2008"),
        QStringLiteral("Windows 7"),
        QStringLiteral("Windows Server 2008 R2"),
        QStringLiteral("Windows 8"),
        QStringLiteral("Windows Server 2012"),
        QStringLiteral("Windows 8.1"),
        QStringLiteral("Windows Server 2012 R2"),
        QStringLiteral("Windows 10"),
        QStringLiteral("Windows 11"),
        QStringLiteral("Windows Server 2016"),
        QStringLiteral("Windows Server 2019"),
        QStringLiteral("Windows Server 2022"),
    };
    return names;
}

bool KnownVersion(int major, int minor)
{
    switch (major) {
    case 5: return minor >= 0 && minor <= 2;
    case 6: return minor >= 0 && minor <= 3;
    case 10: return minor == 0;
    default: return false;
    }
}

// The version table written out row by row, with the first build of each
// later release of 10.0 as its own number.
QString ReferenceName(const TOSVersion &v)
{
    const bool ws = v.Workstation;
    if (v.Major == 5 && v.Minor == 0)
        return QStringLiteral("Windows 2000");
    if (v.Major == 5 && v.Minor == 1)
        return QStringLiteral("Windows XP");
    if (v.Major == 5 && v.Minor == 2) {
        if (ws && v.X64)
            return QStringLiteral("Windows XP"); // XP Professional x64
        return v.R2 ? QStringLiteral("Windows Server 2003 R2") : QStringLiteral("Windows Server 2003");
    }
    if (v.Major == 6 && v.Minor == 0)
        return ws ? QStringLiteral("Windows Vista") : QStringLiteral("Windows Server 2008");
    if (v.Major == 6 && v.Minor == 1)
        return ws ? QStringLiteral("Windows 7") : QStringLiteral("Windows Server 2008 R2");
    if (v.Major == 6 && v.Minor == 2)
        return ws ? QStringLiteral("Windows 8") : QStringLiteral("Windows Server 2012");
    if (v.Major == 6 && v.Minor == 3)
        return ws ? QStringLiteral("Windows 8.1") : QStringLiteral("Windows Server 2012 R2");
    if (v.Major == 10 && v.Minor == 0) {
        constexpr int FirstWindows11 = 22000;
        constexpr int FirstServer2019 = 17763;
        constexpr int FirstServer2022 = 20348;
        if (ws)
            return v.Build >= FirstWindows11 ? QStringLiteral("Windows 11") : QStringLiteral("Windows 10");
        if (v.Build >= FirstServer2022)
            return QStringLiteral("Windows Server 2022");
        if (v.Build >= FirstServer2019)
            return QStringLiteral("Windows Server 2019");
        return QStringLiteral("Windows Server 2016");
    }
    return QStringLiteral("Windows");
}

// A REG_SZ value as the Windows build reads it: up to 255 UTF-16 units, cut
// at the first null.
std::optional<QString> RegistryString(FuzzedDataProvider &in)
{
    if (!in.ConsumeBool())
        return std::nullopt;
    const std::string bytes = in.ConsumeRandomLengthString(2 * 255);
    QString value;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
        if (unit == 0)
            break;
        value += QChar(unit);
    }
    return value;
}

std::optional<quint32> RegistryDword(FuzzedDataProvider &in)
{
    if (!in.ConsumeBool())
        return std::nullopt;
    return in.ConsumeIntegral<quint32>();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);

    // The version query reports DWORDs, taken as int.
    TOSVersion version;
    version.Major = int(in.ConsumeIntegral<quint32>());
    version.Minor = int(in.ConsumeIntegral<quint32>());
    version.Build = int(in.ConsumeIntegral<quint32>());
    version.Workstation = in.ConsumeBool();
    version.X64 = in.ConsumeBool();
    version.R2 = in.ConsumeBool();

    TRegistryVersion registry;
    registry.CurrentMajorVersionNumber = RegistryDword(in);
    registry.CurrentMinorVersionNumber = RegistryDword(in);
    registry.CurrentVersion = RegistryString(in);
    registry.CurrentBuild = RegistryString(in);
    registry.CurrentBuildNumber = RegistryString(in);

    if (version.Major > 6 || (version.Major == 6 && version.Minor > 1))
        version = TWindowsInfoProvider::ApplyRegistry(version, registry);
    const QString name = TWindowsInfoProvider::WindowsName(version);
    const QString detail = QStringLiteral("%1.%2 build %3 -> %4")
                               .arg(version.Major)
                               .arg(version.Minor)
                               .arg(version.Build)
                               .arg(Fuzz::Show(name));
    FUZZ_REQUIRE(TableNames().contains(name), detail);
    FUZZ_REQUIRE((name == QLatin1String("Windows")) != KnownVersion(version.Major, version.Minor), detail);
    FUZZ_REQUIRE(name == ReferenceName(version),
                 QStringLiteral("%1 (%2, %3); the reference: %4")
                     .arg(detail, QLatin1String(version.Workstation ? "workstation" : "server"),
                          QLatin1String(version.X64 ? "x64" : "x86"), ReferenceName(version)));

    // The rest is an os-release file: its name is one line's value.
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QString osName = TWindowsInfoProvider::OsReleaseName(QByteArray(rest.data(), qsizetype(rest.size())));
    FUZZ_REQUIRE(!osName.contains(QLatin1Char('\n')), Fuzz::Show(osName));
    return 0;
}
