/*
 * Puts the program's Win32 calls behind standard types: text conversion, standard output, name and
 * version queries, error text, process checks and a run-folder lock file. The helpers in the
 * anonymous namespace serve the exported functions. ToUtf8 and FromUtf8 handle console writes and
 * error text, ReadName serves both name queries, and ReadDword and ReadString fill ReadVersionKey.
 * WindowsName reads that key only when winver asks for it. The lock functions work as a set:
 * TakeRunLock holds the file open, DropRunLock lets it go, and ClaimAbandonedRunLock can delete it
 * only once no one holds it.
 */
#include "platform/win32/Win32.h"

#include "platform/win32/Windows.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

namespace win32 {

namespace {

std::string ToUtf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    // Two passes: the first call, with no buffer, only measures; the second fills. The length is
    // passed explicitly, so no terminating null is counted. A failed measure (0) gives an empty
    // string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string &text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

HANDLE StandardOutputHandle()
{
    // Taken from the C stream's descriptor rather than GetStdHandle, so it follows stdout after
    // AttachParentConsole reopens it.
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
}

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    // GetConsoleMode succeeds only on console handles, so pipes and files count as redirected.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// A name read the way the name queries fill a caller's buffer.
template <class Query>
std::optional<std::wstring> ReadName(std::uint32_t capacity, Query query)
{
    // `size` goes in as the capacity. The name is measured with wcsnlen bounded by that capacity,
    // so a result with no null inside the buffer is rejected. With ComputerNameCapacity 16, at
    // most 15 characters pass.
    std::vector<wchar_t> buffer(capacity, L'\0');
    DWORD size = capacity;
    if (!query(buffer.data(), &size))
        return std::nullopt;
    const size_t length = wcsnlen(buffer.data(), capacity);
    if (length == 0 || length >= capacity)
        return std::nullopt;
    return std::wstring(buffer.data(), length);
}

std::optional<std::uint32_t> ReadDword(HKEY key, const wchar_t *name)
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // Only a REG_DWORD of exactly 4 bytes is taken; a value stored as any other type gives none.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) != ERROR_SUCCESS
        || type != REG_DWORD || size != 4)
        return std::nullopt;
    return std::uint32_t(value);
}

std::optional<std::wstring> ReadString(HKEY key, const wchar_t *name)
{
    wchar_t buffer[256] = {};
    DWORD type = 0;
    // One character is held back, and the buffer starts zeroed, so a string stored without its
    // null still ends in one. Values longer than 255 characters fail the query and give none.
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size) != ERROR_SUCCESS
        || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    const size_t count = size / sizeof(wchar_t);
    // The byte count may include the stored null; wcsnlen drops it and anything after it.
    return std::wstring(buffer, wcsnlen(buffer, count));
}

} // namespace

std::wstring ExecutablePath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return {};
        // A length equal to the buffer size means the path was cut short, so the buffer doubles
        // (260, 520, ...) until it fits.
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        // Gives up once the buffer has reached the 32768-character limit of extended paths.
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring SystemDirectory()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    // When the buffer is too small, the call returns the size it needs, which is larger than
    // MAX_PATH.
    if (length == 0 || length > MAX_PATH)
        return {};
    return std::wstring(buffer, length);
}

void DebugOutput(const std::wstring &line)
{
    OutputDebugStringW(line.c_str());
}

bool AttachParentConsole()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // Attaches only when there is no standard output at all. A redirected stdout keeps its handle,
    // so output still goes to the redirect.
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        FILE *reopened = nullptr;
        if (_wfreopen_s(&reopened, L"CONOUT$", L"w", stdout) != 0)
            return false;
    }
    return IsConsole(StandardOutputHandle());
}

void WriteStandardOutput(const std::string &text)
{
    // Flushed first, so text still buffered by stdio comes out before text written to the console
    // directly.
    std::fflush(stdout);
    const HANDLE out = StandardOutputHandle();
    if (IsConsole(out)) {
        // The console shows characters, not bytes: no code page in between.
        const std::wstring wide = FromUtf8(text);
        for (size_t done = 0; done < wide.size();) {
            DWORD written = 0;
            // Sent in chunks of at most 8192 characters, moving on by what was actually written. A
            // failed write or a write of zero characters stops the loop rather than spinning.
            const DWORD chunk = DWORD(std::min<size_t>(wide.size() - done, 8192));
            if (!WriteConsoleW(out, wide.data() + done, chunk, &written, nullptr) || written == 0)
                break;
            done += written;
        }
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

unsigned OemCodePage()
{
    return GetOEMCP();
}

std::wstring Decode(unsigned codePage, const char *bytes, std::size_t size)
{
    if (size == 0)
        return {};
    // The same measure-then-fill pattern as FromUtf8, for any code page.
    const int length = MultiByteToWideChar(codePage, 0, bytes, int(size), nullptr, 0);
    std::wstring text(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(codePage, 0, bytes, int(size), text.data(), length);
    return text;
}

std::optional<std::wstring> ComputerName()
{
    return ReadName(ComputerNameCapacity, [](wchar_t *buffer, DWORD *size) { return GetComputerNameW(buffer, size); });
}

std::optional<std::wstring> UserName()
{
    return ReadName(UserNameCapacity, [](wchar_t *buffer, DWORD *size) { return GetUserNameW(buffer, size); });
}

winver::TOSVersion VersionFromQuery(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                                    std::uint8_t productType, std::uint16_t architecture, int serverR2)
{
    winver::TOSVersion version;
    version.Major = int(major);
    version.Minor = int(minor);
    version.Build = int(build);
    version.Workstation = productType == VER_NT_WORKSTATION;
    version.X64 = architecture == PROCESSOR_ARCHITECTURE_AMD64;
    version.R2 = serverR2 != 0;
    return version;
}

winver::TOSVersion QueryVersion()
{
    OSVERSIONINFOEXW info = {};
    info.dwOSVersionInfoSize = sizeof info;
#ifdef _MSC_VER
#pragma warning(push)
#pragma warning(disable : 4996) // the query the version table is defined on
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    // The size field tells the call that the extended structure was passed through its base type.
    const bool queried = GetVersionExW(reinterpret_cast<OSVERSIONINFOW *>(&info)) != FALSE;
#ifdef _MSC_VER
#pragma warning(pop)
#else
#pragma GCC diagnostic pop
#endif
    SYSTEM_INFO system = {};
    GetNativeSystemInfo(&system);
    // When the query fails, the version numbers go through as 0 and the product type as
    // workstation.
    if (!queried)
        info.wProductType = VER_NT_WORKSTATION;
    return VersionFromQuery(queried ? info.dwMajorVersion : 0, queried ? info.dwMinorVersion : 0,
                            queried ? info.dwBuildNumber : 0, info.wProductType, system.wProcessorArchitecture,
                            GetSystemMetrics(SM_SERVERR2));
}

winver::TRegistryVersion ReadVersionKey(TRegistryRoot root, const std::wstring &subKey)
{
    winver::TRegistryVersion values;
    HKEY key = nullptr;
    // If the key cannot be opened, every field is left empty.
    if (RegOpenKeyExW(root == TRegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, subKey.c_str(),
                      0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return values;
    values.CurrentMajorVersionNumber = ReadDword(key, L"CurrentMajorVersionNumber");
    values.CurrentMinorVersionNumber = ReadDword(key, L"CurrentMinorVersionNumber");
    values.CurrentVersion = ReadString(key, L"CurrentVersion");
    values.CurrentBuild = ReadString(key, L"CurrentBuild");
    values.CurrentBuildNumber = ReadString(key, L"CurrentBuildNumber");
    RegCloseKey(key);
    return values;
}

std::string WindowsName(const winver::TOSVersion &query, TRegistryRoot root, const std::wstring &subKey)
{
    winver::TOSVersion version = query;
    // The registry is read only when winver decides the queried numbers need refining.
    if (winver::UsesRegistry(version))
        version = winver::ApplyRegistry(version, ReadVersionKey(root, subKey));
    return winver::WindowsName(version);
}

THiddenStart HiddenStart()
{
    // No console window at all, and a hidden one should the command make its own.
    return THiddenStart{CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS | CREATE_UNICODE_ENVIRONMENT,
                        STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES, SW_HIDE};
}

std::string ErrorText(std::uint32_t code)
{
    wchar_t *text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
    if (text)
        LocalFree(text);
    // Strips the trailing line break and spaces the system text ends with, for example
    // "...specified.\r\n".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return ToUtf8(message);
}

bool ProcessExists(std::uint32_t pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // Access denied means the process exists but cannot be opened, so it counts as running.
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    // A zero-timeout wait: a signaled handle means the process has exited, even though its object
    // still exists.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

int TakeRunLock(const std::wstring &path)
{
    // Opened without delete sharing: nobody can remove it while we hold it.
    int fd = -1;
    // _O_NOINHERIT keeps child processes from inheriting the descriptor and holding the lock after
    // the run ends. On failure, `fd` keeps its -1.
    _wsopen_s(&fd, path.c_str(), _O_CREAT | _O_RDWR | _O_NOINHERIT, _SH_DENYWR, _S_IREAD | _S_IWRITE);
    return fd;
}

void DropRunLock(int lock)
{
    _close(lock);
}

bool ClaimAbandonedRunLock(const std::wstring &path)
{
    // Fails while the owner still has it open.
    return DeleteFileW(path.c_str()) != FALSE;
}

} // namespace win32
