// The operating-system name as the Windows build works it out: the version
// query's raw values, refined from raw registry values when above 6.1, then
// named by the table; and the os-release reading of the other platforms.
// Invariants: the name is one of the table's names, and it is the bare
// "Windows" exactly when major.minor is not a version the table knows.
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

    // The rest is an os-release file: its name is one line's value.
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QString osName = TWindowsInfoProvider::OsReleaseName(QByteArray(rest.data(), qsizetype(rest.size())));
    FUZZ_REQUIRE(!osName.contains(QLatin1Char('\n')), Fuzz::Show(osName));
    return 0;
}
