#pragma once

// The Windows product name from the version numbers: the version table and
// its registry refinement as plain data, with standard types only, so the
// same code runs in the program, in its tests and in the Windows check.

#include <cstdint>
#include <optional>
#include <string>

namespace winver {

// What the system's version query reports.
struct TOSVersion
{
    int Major = 0;
    int Minor = 0;
    int Build = 0;
    bool Workstation = true;
    bool X64 = false;
    bool R2 = false;
};

// The values of "SOFTWARE\Microsoft\Windows NT\CurrentVersion" that refine
// the version above 6.1 (absent values stay empty).
struct TRegistryVersion
{
    std::optional<std::uint32_t> CurrentMajorVersionNumber;
    std::optional<std::uint32_t> CurrentMinorVersionNumber;
    std::optional<std::wstring> CurrentVersion;
    std::optional<std::wstring> CurrentBuild;
    std::optional<std::wstring> CurrentBuildNumber;
};

// True when the registry refines what the query reports (above 6.1).
bool UsesRegistry(const TOSVersion &version);
// Refines `version` from the registry values.
TOSVersion ApplyRegistry(TOSVersion version, const TRegistryVersion &registry);
// "Windows 10", "Windows Server 2019"...; "Windows" for anything else.
const char *WindowsName(const TOSVersion &version);

} // namespace winver
