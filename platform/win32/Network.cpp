/*
 * Windows network probes: name resolution, the default gateway and DNS server, ICMP echoes and a
 * timed DNS query. Address parsing and printing go through Numeric, which needs Winsock, so
 * NetworkPaths and Echoes each hold a TWinsock for their call, while ResolveAddresses starts
 * Winsock once for the whole run. NetworkPaths reads the adapter list first, because route costs
 * and the DNS choice both depend on it, then picks a default route with PreferredRoute and prefers
 * the DNS server of that route's adapter. QueryDns runs its query on a detached thread and waits
 * on shared state with a time limit.
 */
#include "platform/win32/Win32.h"

// The layer's lean <windows.h> first (no old winsock.h, no min/max macros),
// then Winsock.
#include "platform/win32/Windows.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <icmpapi.h>
#include <windns.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

namespace win32 {

namespace {

using TClock = std::chrono::steady_clock;

// Winsock for the length of one call: address parsing and printing need it.
class TWinsock
{
public:
    // Startup and cleanup are paired: cleanup runs only after a successful startup.
    TWinsock() { FReady = WSAStartup(MAKEWORD(2, 2), &FData) == 0; }
    ~TWinsock()
    {
        if (FReady)
            WSACleanup();
    }
    TWinsock(const TWinsock &) = delete;
    TWinsock &operator=(const TWinsock &) = delete;
    bool Ready() const { return FReady; }

private:
    WSADATA FData{};
    bool FReady = false;
};

// NI_NUMERICHOST prints the address without a reverse lookup; a null address or failure gives an
// empty string, which callers take as no address.
std::string Numeric(const sockaddr *address, int length)
{
    char text[NI_MAXHOST] = {};
    if (!address || getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return text;
}

std::string NextHop(const SOCKADDR_INET &hop)
{
    // A zero next hop names no gateway, so it gives an empty string and the caller skips the
    // route.
    if (hop.si_family == AF_INET)
        return hop.Ipv4.sin_addr.s_addr ? Numeric(reinterpret_cast<const sockaddr *>(&hop.Ipv4), sizeof hop.Ipv4)
                                        : std::string();
    if (hop.si_family != AF_INET6)
        return {};
    bool zero = true;
    for (unsigned char byte : hop.Ipv6.sin6_addr.u.Byte)
        zero = zero && byte == 0;
    return zero ? std::string() : Numeric(reinterpret_cast<const sockaddr *>(&hop.Ipv6), sizeof hop.Ipv6);
}

// The system's ICMPV6_ECHO_REPLY, which mingw-w64 does not declare: the
// address block (packed in the SDK, not in mingw-w64), then the status,
// aligned to 28 either way.
struct TIcmp6EchoReply
{
    IPV6_ADDRESS_EX Address;
    ULONG Status;
    unsigned int RoundTripTime;
};
// The build fails unless Status sits at byte 28, where the system writes it.
static_assert(offsetof(TIcmp6EchoReply, Status) == 28);

struct TAddrInfoDeleter
{
    // Used with unique_ptr so freeaddrinfo runs on every return path.
    void operator()(addrinfo *info) const { freeaddrinfo(info); }
};

} // namespace

std::optional<TDefaultRoute> PreferredRoute(const std::vector<TDefaultRoute> &routes)
{
    std::optional<TDefaultRoute> best;
    const auto cost = [](const TDefaultRoute &route) {
        // Summed in 64 bits, so an unlisted interface's UINT32_MAX plus a route metric cannot wrap
        // to a small cost.
        return std::uint64_t(route.RouteMetric) + route.InterfaceMetric;
    };
    for (const TDefaultRoute &route : routes) {
        // IPv4 beats IPv6 whatever the cost; within a family the lower sum wins and ties keep the
        // earlier route. Example: IPv6 at cost 10 and IPv4 at cost 300 gives the IPv4 route.
        if (!best || (route.V4 && !best->V4) || (route.V4 == best->V4 && cost(route) < cost(*best)))
            best = route;
    }
    return best;
}

std::vector<std::string> ResolveAddresses(const std::string &host, bool *nameUnknown)
{
    // Started once and kept: look-ups run on threads of their own, which a
    // stalled resolver may keep past any caller.
    static const bool ready = [] {
        // A function-local static runs this once, even with concurrent callers; Winsock is never
        // cleaned up.
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    std::vector<std::string> v4, v6;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // When startup failed, the error is not WSAHOST_NOT_FOUND, so nameUnknown reports false.
    const int error = ready ? getaddrinfo(host.c_str(), nullptr, &hints, &found) : WSANOTINITIALISED;
    if (nameUnknown)
        *nameUnknown = error == WSAHOST_NOT_FOUND;
    if (error != 0 || !found)
        return {};
    const std::unique_ptr<addrinfo, TAddrInfoDeleter> list(found);
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        const std::string text = Numeric(entry->ai_addr, int(entry->ai_addrlen));
        // Every family other than IPv4 goes to the IPv6 list.
        std::vector<std::string> &into = entry->ai_family == AF_INET ? v4 : v6;
        if (!text.empty() && std::find(into.begin(), into.end(), text) == into.end())
            into.push_back(text);
    }
    // IPv4 addresses first, then IPv6, each in resolver order with repeats dropped.
    v4.insert(v4.end(), v6.begin(), v6.end());
    return v4;
}

TNetworkPaths NetworkPaths()
{
    TNetworkPaths found;
    const TWinsock winsock;
    if (!winsock.Ready())
        return found;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    // On ERROR_BUFFER_OVERFLOW the call writes the size it needs into size, so the next attempt
    // resizes; after three tries or any other error, adapters stays null.
    for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        status = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr,
                                      reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
    }
    const auto *adapters = status == NO_ERROR ? reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()) : nullptr;
    // The interface metric, as the adapter list reports it; an interface
    // that is not listed is taken last.
    const auto interfaceMetric = [adapters](bool v4, NET_IFINDEX index) -> std::uint32_t {
        for (auto *adapter = adapters; adapter; adapter = adapter->Next) {
            if (v4 && adapter->IfIndex == index)
                return adapter->Ipv4Metric;
            if (!v4 && adapter->Ipv6IfIndex == index)
                return adapter->Ipv6Metric;
        }
        // The largest metric puts a route through an unlisted interface behind any listed one of
        // equal route metric.
        return UINT32_MAX;
    };

    std::vector<TDefaultRoute> routes;
    PMIB_IPFORWARD_TABLE2 table = nullptr;
    if (GetIpForwardTable2(AF_UNSPEC, &table) == NO_ERROR && table) {
        for (ULONG i = 0; i < table->NumEntries; ++i) {
            const MIB_IPFORWARD_ROW2 &row = table->Table[i];
            // Only default routes, with prefix length 0, are kept.
            if (row.DestinationPrefix.PrefixLength != 0)
                continue;
            // Set before the next hop check, so a default route with no gateway still counts.
            found.HasDefaultRoute = true;
            const std::string hop = NextHop(row.NextHop);
            if (hop.empty())
                continue;
            const bool v4 = row.NextHop.si_family == AF_INET;
            routes.push_back({hop, v4, row.Metric, interfaceMetric(v4, row.InterfaceIndex), row.InterfaceIndex});
        }
        FreeMibTable(table);
    }
    const std::optional<TDefaultRoute> route = PreferredRoute(routes);
    const NET_IFINDEX routeInterface = route ? route->Interface : 0;
    if (route)
        found.Gateway = route->NextHop;

    for (auto *adapter = adapters; adapter; adapter = adapter->Next) {
        // Only adapters that are up, and only the first DNS server of each.
        if (adapter->OperStatus != IfOperStatusUp || !adapter->FirstDnsServerAddress)
            continue;
        const SOCKET_ADDRESS &dns = adapter->FirstDnsServerAddress->Address;
        const std::string server = Numeric(dns.lpSockaddr, dns.iSockaddrLength);
        if (server.empty())
            continue;
        // The adapter that carries the default route first.
        if (adapter->IfIndex == routeInterface || adapter->Ipv6IfIndex == routeInterface) {
            found.DnsServer = server;
            break;
        }
        // Otherwise the first usable server is kept as the fallback.
        if (found.DnsServer.empty())
            found.DnsServer = server;
    }
    return found;
}

std::vector<std::optional<double>> Echoes(const std::string &address, int count, int intervalMs, int timeoutMs,
                                          const std::function<void(int, std::optional<double>)> &onReply)
{
    // One slot per attempt, each empty until answered; a non-positive count gives an empty result.
    std::vector<std::optional<double>> rtts(size_t(count > 0 ? count : 0), std::nullopt);
    const TWinsock winsock;
    addrinfo hints{};
    // The address must already be numeric; no lookup is done here.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *found = nullptr;
    if (!winsock.Ready() || getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || !found) {
        for (int i = 0; i < count; ++i)
            onReply(i + 1, std::nullopt);
        return rtts;
    }
    const std::unique_ptr<addrinfo, TAddrInfoDeleter> target(found);
    const bool v6 = target->ai_family == AF_INET6;
    // If the handle cannot be made, the loop still paces and reports each attempt as unanswered.
    const HANDLE icmp = v6 ? Icmp6CreateFile() : IcmpCreateFile();
    char payload[32] = "quillmar link quality";
    // Room for either reply layout, the echoed payload and some extra.
    std::vector<unsigned char> reply(sizeof(TIcmp6EchoReply) + sizeof(ICMP_ECHO_REPLY) + sizeof payload + 64);
    const TClock::time_point start = TClock::now();
    for (int i = 0; i < count; ++i) {
        // Attempts follow a fixed schedule from start: with 1000 ms, attempt 3 goes at 2000 ms,
        // and a late reply makes the next sleep shorter, not the schedule longer.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(std::int64_t(i) * intervalMs));
        bool answered = false;
        const TClock::time_point sent = TClock::now();
        if (icmp != INVALID_HANDLE_VALUE) {
            if (v6) {
                sockaddr_in6 source{};
                source.sin6_family = AF_INET6;
                auto *destination = reinterpret_cast<sockaddr_in6 *>(target->ai_addr);
                if (Icmp6SendEcho2(icmp, nullptr, nullptr, nullptr, &source, destination, payload, WORD(sizeof payload),
                                   nullptr, reply.data(), DWORD(reply.size()), DWORD(timeoutMs)) > 0 &&
                    Icmp6ParseReplies(reply.data(), DWORD(reply.size())) > 0)
                    answered = reinterpret_cast<const TIcmp6EchoReply *>(reply.data())->Status == IP_SUCCESS;
            } else {
                const IPAddr destination = reinterpret_cast<sockaddr_in *>(target->ai_addr)->sin_addr.s_addr;
                if (IcmpSendEcho2(icmp, nullptr, nullptr, nullptr, destination, payload, WORD(sizeof payload), nullptr,
                                  reply.data(), DWORD(reply.size()), DWORD(timeoutMs)) > 0)
                    answered = reinterpret_cast<PICMP_ECHO_REPLY>(reply.data())->Status == IP_SUCCESS;
            }
        }
        if (answered)
            rtts[size_t(i)] = std::chrono::duration<double, std::milli>(TClock::now() - sent).count();
        onReply(i + 1, rtts[size_t(i)]);
    }
    if (icmp != INVALID_HANDLE_VALUE)
        IcmpCloseHandle(icmp);
    return rtts;
}

namespace {

// Shared through shared_ptr, so it outlives a caller that has stopped waiting.
struct TPendingQuery
{
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    DNS_STATUS Status = 0;
};

} // namespace

std::optional<TDnsQueryResult> QueryDns(const std::string &server, const std::string &name, int timeoutMs)
{
    IN_ADDR address{};
    // Only an IPv4 server literal is accepted; anything else gives no result.
    if (InetPtonA(AF_INET, server.c_str(), &address) != 1)
        return std::nullopt;
    const std::wstring wideName(name.begin(), name.end()); // ASCII names only
    auto pending = std::make_shared<TPendingQuery>();
    const TClock::time_point start = TClock::now();
    TDnsQueryResult result;
    try {
        // The thread captures copies and touches only pending, so a query still running after a
        // timeout needs nothing from this frame.
        std::thread([pending, wideName, address] {
            IP4_ARRAY servers{};
            servers.AddrCount = 1;
            servers.AddrArray[0] = address.S_un.S_addr;
            PDNS_RECORD records = nullptr;
            const DNS_STATUS status =
                DnsQuery_W(wideName.c_str(), DNS_TYPE_A, DNS_QUERY_BYPASS_CACHE | DNS_QUERY_NO_HOSTS_FILE, &servers,
                           &records, nullptr);
            if (records)
                DnsRecordListFree(records, DnsFreeRecordList);
            // Finished is set under the lock, so the waiting predicate cannot miss it.
            const std::lock_guard guard(pending->Lock);
            pending->Status = status;
            pending->Finished = true;
            pending->Done.notify_all();
        }).detach();
    } catch (...) {
        // A thread that cannot be started is reported as Refused.
        result.Outcome = TDnsQueryOutcome::Refused;
        return result;
    }
    std::unique_lock guard(pending->Lock);
    // On timeout only Ms is filled; Outcome keeps TDnsQueryResult's default.
    if (!pending->Done.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return pending->Finished; })) {
        result.Ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        return result;
    }
    result.Ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    switch (pending->Status) {
    case ERROR_SUCCESS:
    // A missing name or no records still means the server replied.
    case DNS_ERROR_RCODE_NAME_ERROR:
    case DNS_INFO_NO_RECORDS:
        result.Outcome = TDnsQueryOutcome::Answered;
        break;
    case DNS_ERROR_RCODE_SERVER_FAILURE:
        result.Outcome = TDnsQueryOutcome::ServerFailure;
        break;
    // The query's own timeout, reported when it fires before ours.
    case ERROR_TIMEOUT:
        result.Outcome = TDnsQueryOutcome::TimedOut;
        break;
    default:
        result.Outcome = TDnsQueryOutcome::Refused;
        break;
    }
    return result;
}

} // namespace win32
