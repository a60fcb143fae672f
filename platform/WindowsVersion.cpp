/*
 * Works out a Windows product name from the numbers the version query reports, refined by registry
 * values. UsesRegistry tells whether the refinement applies, ApplyRegistry replaces only the
 * fields whose registry values are present and parse, and WindowsName maps the result onto a fixed
 * table. Number and Split parse the registry's strings without throwing, returning nothing for any
 * text they reject.
 */
#include "platform/WindowsVersion.h"

#include <climits>
#include <cwctype>
#include <vector>

namespace winver {

namespace {

// A decimal number as the registry's strings hold it: surrounding blanks
// allowed, an optional sign, digits only, within int.
std::optional<int> Number(const std::wstring &text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::iswspace(wint_t(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(wint_t(text[end - 1])))
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == L'+' || text[begin] == L'-'))
        negative = text[begin++] == L'-';
    // Empty text, blank text or a lone sign gives no number.
    if (begin == end)
        return std::nullopt;
    long long value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return std::nullopt;
        value = value * 10 + (text[i] - L'0');
        // The bound is INT_MAX + 1 so that "-2147483648" passes before negation; it also stops the
        // value early, so long long never overflows on a long digit string.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // A positive "2147483648" got past the loop and is rejected here.
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return int(value);
}

std::vector<std::wstring> Split(const std::wstring &text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        // Empty parts are kept: "10." gives "10" and "", which passes the size check in
        // ApplyRegistry and then fails in Number.
        parts.push_back(text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
        if (at == std::wstring::npos)
            return parts;
        start = at + 1;
    }
}

} // namespace

bool UsesRegistry(const TOSVersion &version)
{
    // 6.2 and later: 6.1 gives false, 6.2 and 10.0 give true.
    return version.Major > 6 || (version.Major == 6 && version.Minor > 1);
}

TOSVersion ApplyRegistry(TOSVersion version, const TRegistryVersion &registry)
{
    // The numeric major value takes precedence over the CurrentVersion string; the minor value is
    // taken only together with it.
    if (registry.CurrentMajorVersionNumber) {
        // Any 32-bit value may be there; the table below copes with all.
        version.Major = int(*registry.CurrentMajorVersionNumber);
        if (registry.CurrentMinorVersionNumber)
            version.Minor = int(*registry.CurrentMinorVersionNumber);
    } else if (registry.CurrentVersion) {
        const std::vector<std::wstring> parts = Split(*registry.CurrentVersion, L'.');
        // Only a "major.minor" string is used; "6.3" sets 6 and 3, and each part that fails to
        // parse leaves its field as queried.
        if (parts.size() == 2) {
            if (const auto major = Number(parts[0]))
                version.Major = *major;
            if (const auto minor = Number(parts[1]))
                version.Minor = *minor;
        }
    }

    std::optional<int> build;
    // CurrentBuild comes first; CurrentBuildNumber is read only when CurrentBuild is missing or
    // not a number.
    if (registry.CurrentBuild)
        build = Number(*registry.CurrentBuild);
    if (!build && registry.CurrentBuildNumber)
        build = Number(*registry.CurrentBuildNumber);
    if (build)
        version.Build = *build;
    return version;
}

const char *WindowsName(const TOSVersion &v)
{
    const bool ws = v.Workstation;
    // Computed wide enough that no pair overflows; a minor version of 100 or
    // more (or below 0) matches no row instead of passing for another one.
    const long long key = v.Minor >= 0 && v.Minor < 100 ? static_cast<long long>(v.Major) * 100 + v.Minor : -1;
    switch (key) {
    case 500:
        return "Windows 2000";
    case 501:
        return "Windows XP";
    case 502:
        // 5.2 on a 64-bit workstation is XP; every other 5.2 is a server.
        if (ws && v.X64)
            return "Windows XP";
        return v.R2 ? "Windows Server 2003 R2" : "Windows Server 2003";
    case 600:
        return ws ? "Windows Vista" : "Windows Server 2008";
    case 601:
        return ws ? "Windows 7" : "Windows Server 2008 R2";
    case 602:
        return ws ? "Windows 8" : "Windows Server 2012";
    case 603:
        return ws ? "Windows 8.1" : "Windows Server 2012 R2";
    // Version 10.0 covers several products, split by build: a workstation at build 22000 or above
    // is Windows 11.
    case 1000:
        if (ws)
            return v.Build < 22000 ? "Windows 10" : "Windows 11";
        if (v.Build < 17763)
            return "Windows Server 2016";
        if (v.Build < 20348)
            return "Windows Server 2019";
        return "Windows Server 2022";
    default:
        return "Windows";
    }
}

} // namespace winver
