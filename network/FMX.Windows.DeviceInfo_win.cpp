#include <windows.h>
// The Windows headers map these names to their W functions; ours are class
// members of the same names.
#undef GetComputerName
#undef GetUserName

#include "network/FMX.Windows.DeviceInfo.h"

#include <cwchar>

namespace {

QString FromBuffer(const wchar_t *buffer, size_t capacity)
{
    return QString::fromWCharArray(buffer, qsizetype(wcsnlen(buffer, capacity)));
}

std::optional<quint32> ReadDword(HKEY key, const wchar_t *name)
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) != ERROR_SUCCESS
        || type != REG_DWORD || size != 4)
        return std::nullopt;
    return quint32(value);
}

std::optional<QString> ReadString(HKEY key, const wchar_t *name)
{
    wchar_t buffer[256] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size) != ERROR_SUCCESS
        || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    return FromBuffer(buffer, size / sizeof(wchar_t));
}

} // namespace

QString TWindowsInfoProvider::GetComputerName()
{
    wchar_t buffer[ComputerNameCapacity] = {};
    DWORD size = ComputerNameCapacity;
    if (!GetComputerNameW(buffer, &size))
        return QStringLiteral("Desconhecido");
    return FromBuffer(buffer, ComputerNameCapacity);
}

QString TWindowsInfoProvider::GetUserName()
{
    wchar_t buffer[UserNameCapacity] = {};
    DWORD size = UserNameCapacity;
    if (!GetUserNameW(buffer, &size))
        return QStringLiteral("Desconhecido");
    return FromBuffer(buffer, UserNameCapacity);
}

QString TWindowsInfoProvider::ComputeVersion()
{
    TOSVersion version;
    OSVERSIONINFOEXW info = {};
    info.dwOSVersionInfoSize = sizeof info;
#ifdef _MSC_VER
#pragma warning(push)
#pragma warning(disable : 4996) // the query the version table is defined on
#endif
    const bool queried = GetVersionExW(reinterpret_cast<OSVERSIONINFOW *>(&info)) != FALSE;
#ifdef _MSC_VER
#pragma warning(pop)
#endif
    if (queried) {
        version.Major = int(info.dwMajorVersion);
        version.Minor = int(info.dwMinorVersion);
        version.Build = int(info.dwBuildNumber);
        version.Workstation = info.wProductType == VER_NT_WORKSTATION;
    }
    SYSTEM_INFO system = {};
    GetNativeSystemInfo(&system);
    version.X64 = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
    version.R2 = GetSystemMetrics(SM_SERVERR2) != 0;

    if (version.Major > 6 || (version.Major == 6 && version.Minor > 1)) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                          KEY_READ, &key) == ERROR_SUCCESS) {
            TRegistryVersion registry;
            registry.CurrentMajorVersionNumber = ReadDword(key, L"CurrentMajorVersionNumber");
            registry.CurrentMinorVersionNumber = ReadDword(key, L"CurrentMinorVersionNumber");
            registry.CurrentVersion = ReadString(key, L"CurrentVersion");
            registry.CurrentBuild = ReadString(key, L"CurrentBuild");
            registry.CurrentBuildNumber = ReadString(key, L"CurrentBuildNumber");
            RegCloseKey(key);
            version = ApplyRegistry(version, registry);
        }
    }
    return WindowsName(version);
}
