#pragma once

// Every Win32 call the program makes, behind standard types: no Qt, and no
// <windows.h> for the units that include this (its macros would turn names
// such as GetComputerName into their W functions). Built only for Windows;
// scripts/windows-check builds and runs it with mingw-w64 under Wine.

#include "platform/WindowsVersion.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

// The program's own executable (GetModuleFileNameW, any length).
std::wstring ExecutablePath();
// The system folder (GetSystemDirectoryW), where bare command names start from.
std::wstring SystemDirectory();

// One string to the debugger's output (OutputDebugStringW), as given.
void DebugOutput(const std::wstring &line);

// A windowed program started from a console has no standard output of its
// own unless it was redirected: then stdout goes to the parent's console,
// when there is one. Returns whether stdout is a console afterwards.
bool AttachParentConsole();
// `text` (UTF-8) on standard output: as wide characters when that is a
// console, whatever its code page; as the bytes given when redirected.
void WriteStandardOutput(const std::string &text);

// The console's OEM code page, what console programs write to a pipe.
unsigned OemCodePage();
// Bytes in `codePage` as text.
std::wstring Decode(unsigned codePage, const char *bytes, std::size_t size);

// Buffer sizes in characters, terminating null included.
constexpr std::uint32_t ComputerNameCapacity = 16;
constexpr std::uint32_t UserNameCapacity = 256;
// The NetBIOS computer name and the logged-on user's name; empty when the
// call fails, including when the name and its null do not fit.
std::optional<std::wstring> ComputerName();
std::optional<std::wstring> UserName();

// What the version query reports, from the raw fields of
// OSVERSIONINFOEXW (wProductType), SYSTEM_INFO (wProcessorArchitecture) and
// GetSystemMetrics(SM_SERVERR2).
winver::TOSVersion VersionFromQuery(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                                    std::uint8_t productType, std::uint16_t architecture, int serverR2);
// The system's own answer (GetVersionExW, GetNativeSystemInfo, GetSystemMetrics).
winver::TOSVersion QueryVersion();

enum class TRegistryRoot { LocalMachine, CurrentUser };
// The version values of a CurrentVersion-like key; all empty when it cannot be read.
winver::TRegistryVersion ReadVersionKey(TRegistryRoot root, const std::wstring &subKey);
inline const wchar_t *CurrentVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
// The product name for `query`, refined from the key when the table says so.
std::string WindowsName(const winver::TOSVersion &query, TRegistryRoot root = TRegistryRoot::LocalMachine,
                        const std::wstring &subKey = CurrentVersionKey);

// How the runner starts a command: its creation flags, and the start-up
// flags and show state that keep the console window hidden.
struct THiddenStart
{
    std::uint32_t CreationFlags;
    std::uint32_t StartupFlags;
    std::uint16_t ShowWindow;
};
THiddenStart HiddenStart();

// The system's text for an error code (FormatMessageW), UTF-8, no line break.
std::string ErrorText(std::uint32_t code);

// True while the process runs.
bool ProcessExists(std::uint32_t pid);

// A run folder's lock: the file at `path`, made when missing and held open
// without write or delete sharing, so nobody can remove it while the run
// lives. A descriptor, -1 when it cannot be taken.
int TakeRunLock(const std::wstring &path);
void DropRunLock(int lock);
// Removes the lock file at `path` unless a live run holds it; true when it
// is gone.
bool ClaimAbandonedRunLock(const std::wstring &path);

// The numeric addresses `host` resolves to (getaddrinfo, Winsock started
// once for the process), IPv4 ones first, each once; empty when none.
// `nameUnknown`, when given, tells whether the resolver said the name does
// not exist (rather than failing to answer).
std::vector<std::string> ResolveAddresses(const std::string &host, bool *nameUnknown = nullptr);

// A default route with a next hop, as the routing table and its interface
// report it.
struct TDefaultRoute
{
    std::string NextHop;
    bool V4 = true;
    std::uint32_t RouteMetric = 0;
    std::uint32_t InterfaceMetric = 0;
    std::uint32_t Interface = 0;
};
// The one the system sends traffic by: the lowest route metric plus
// interface metric (DHCP routes all carry route metric 0), IPv4 first.
std::optional<TDefaultRoute> PreferredRoute(const std::vector<TDefaultRoute> &routes);

// Where the system sends traffic and asks for names (IP Helper), as numeric
// addresses; empty when there is none.
struct TNetworkPaths
{
    bool HasDefaultRoute = false;
    // The preferred default route's next hop (see PreferredRoute).
    std::string Gateway;
    // The first DNS server of the adapter that carries that route, else of
    // the first adapter that is up.
    std::string DnsServer;
};
TNetworkPaths NetworkPaths();

// `count` echo requests (IcmpSendEcho2, Icmp6SendEcho2: no administrator
// rights) to a numeric address, one at a time and `intervalMs` apart, each
// waiting at most `timeoutMs`. `onReply` hears each as it settles: its
// sequence (from 1) and its round trip, none when lost. An address that is
// not numeric loses every request.
std::vector<std::optional<double>> Echoes(const std::string &address, int count, int intervalMs, int timeoutMs,
                                          const std::function<void(int, std::optional<double>)> &onReply);

// How one DNS query ended.
enum class TDnsQueryOutcome {
    Answered,      // the name found, or the server said it does not exist
    ServerFailure, // SERVFAIL
    Refused,       // refused, or no server there
    TimedOut,      // no answer within the limit
};
struct TDnsQueryResult
{
    TDnsQueryOutcome Outcome = TDnsQueryOutcome::TimedOut;
    double Ms = 0;
};
// One query (type A) for `name` to the IPv4 DNS server `server` on port 53,
// past the cache and the hosts file (DnsQuery_W). The system's own retries
// take longer than `timeoutMs`: the query is left to end on a thread of its
// own and counts as timed out. None when `server` is not a numeric IPv4
// address (the call takes no other kind). Not named DnsQuery: <windns.h>
// makes that a macro.
std::optional<TDnsQueryResult> QueryDns(const std::string &server, const std::string &name, int timeoutMs);

} // namespace win32
