#include "platform/win32/Win32.h"

// Winsock before <windows.h>, as the system headers ask.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/win32/Windows.h"

#include <iphlpapi.h>
#include <icmpapi.h>
#include <windns.h>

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

std::string Numeric(const sockaddr *address, int length)
{
    char text[NI_MAXHOST] = {};
    if (!address || getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return text;
}

std::string NextHop(const SOCKADDR_INET &hop)
{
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
static_assert(offsetof(TIcmp6EchoReply, Status) == 28);

struct TAddrInfoDeleter
{
    void operator()(addrinfo *info) const { freeaddrinfo(info); }
};

} // namespace

TNetworkPaths NetworkPaths()
{
    TNetworkPaths found;
    const TWinsock winsock;
    if (!winsock.Ready())
        return found;
    NET_IFINDEX routeInterface = 0;
    ULONG bestV4 = ULONG_MAX, bestV6 = ULONG_MAX;
    std::string gatewayV4, gatewayV6;
    PMIB_IPFORWARD_TABLE2 table = nullptr;
    if (GetIpForwardTable2(AF_UNSPEC, &table) == NO_ERROR && table) {
        for (ULONG i = 0; i < table->NumEntries; ++i) {
            const MIB_IPFORWARD_ROW2 &row = table->Table[i];
            if (row.DestinationPrefix.PrefixLength != 0)
                continue;
            found.HasDefaultRoute = true;
            const std::string hop = NextHop(row.NextHop);
            if (hop.empty())
                continue;
            const bool v4 = row.NextHop.si_family == AF_INET;
            ULONG &best = v4 ? bestV4 : bestV6;
            if (row.Metric < best) {
                best = row.Metric;
                (v4 ? gatewayV4 : gatewayV6) = hop;
                if (v4 || gatewayV4.empty())
                    routeInterface = row.InterfaceIndex;
            }
        }
        FreeMibTable(table);
    }
    found.Gateway = gatewayV4.empty() ? gatewayV6 : gatewayV4;

    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        status = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr,
                                      reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
    }
    if (status != NO_ERROR)
        return found;
    for (auto *adapter = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()); adapter; adapter = adapter->Next) {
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
        if (found.DnsServer.empty())
            found.DnsServer = server;
    }
    return found;
}

std::vector<std::optional<double>> Echoes(const std::string &address, int count, int intervalMs, int timeoutMs,
                                          const std::function<void(int, std::optional<double>)> &onReply)
{
    std::vector<std::optional<double>> rtts(size_t(count > 0 ? count : 0), std::nullopt);
    const TWinsock winsock;
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *found = nullptr;
    if (!winsock.Ready() || getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || !found) {
        for (int i = 0; i < count; ++i)
            onReply(i + 1, std::nullopt);
        return rtts;
    }
    const std::unique_ptr<addrinfo, TAddrInfoDeleter> target(found);
    const bool v6 = target->ai_family == AF_INET6;
    const HANDLE icmp = v6 ? Icmp6CreateFile() : IcmpCreateFile();
    char payload[32] = "quillmar link quality";
    std::vector<unsigned char> reply(sizeof(TIcmp6EchoReply) + sizeof(ICMP_ECHO_REPLY) + sizeof payload + 64);
    const TClock::time_point start = TClock::now();
    for (int i = 0; i < count; ++i) {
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
    if (InetPtonA(AF_INET, server.c_str(), &address) != 1)
        return std::nullopt;
    const std::wstring wideName(name.begin(), name.end()); // ASCII names only
    auto pending = std::make_shared<TPendingQuery>();
    const TClock::time_point start = TClock::now();
    TDnsQueryResult result;
    try {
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
            const std::lock_guard guard(pending->Lock);
            pending->Status = status;
            pending->Finished = true;
            pending->Done.notify_all();
        }).detach();
    } catch (...) {
        result.Outcome = TDnsQueryOutcome::Refused;
        return result;
    }
    std::unique_lock guard(pending->Lock);
    if (!pending->Done.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return pending->Finished; })) {
        result.Ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        return result;
    }
    result.Ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    switch (pending->Status) {
    case ERROR_SUCCESS:
    case DNS_ERROR_RCODE_NAME_ERROR:
    case DNS_INFO_NO_RECORDS:
        result.Outcome = TDnsQueryOutcome::Answered;
        break;
    case DNS_ERROR_RCODE_SERVER_FAILURE:
        result.Outcome = TDnsQueryOutcome::ServerFailure;
        break;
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
