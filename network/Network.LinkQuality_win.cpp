#include "network/Network.LinkQuality.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <chrono>
#include <climits>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

QString Numeric(const sockaddr *address, int length)
{
    char text[NI_MAXHOST] = {};
    if (!address || getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return QString::fromLatin1(text);
}

QString NextHop(const SOCKADDR_INET &hop)
{
    if (hop.si_family == AF_INET)
        return hop.Ipv4.sin_addr.s_addr ? Numeric(reinterpret_cast<const sockaddr *>(&hop.Ipv4), sizeof hop.Ipv4)
                                        : QString();
    const IN6_ADDR &a = hop.Ipv6.sin6_addr;
    bool zero = true;
    for (unsigned char byte : a.u.Byte)
        zero = zero && byte == 0;
    return zero ? QString() : Numeric(reinterpret_cast<const sockaddr *>(&hop.Ipv6), sizeof hop.Ipv6);
}

} // namespace

TLinkDiscovery TLinkQuality::SystemDiscovery()
{
    TLinkDiscovery found;
    NET_IFINDEX routeInterface = 0;
    ULONG bestV4 = ULONG_MAX, bestV6 = ULONG_MAX;
    QString gatewayV4, gatewayV6;
    PMIB_IPFORWARD_TABLE2 table = nullptr;
    if (GetIpForwardTable2(AF_UNSPEC, &table) == NO_ERROR && table) {
        for (ULONG i = 0; i < table->NumEntries; ++i) {
            const MIB_IPFORWARD_ROW2 &row = table->Table[i];
            if (row.DestinationPrefix.PrefixLength != 0)
                continue;
            found.HasDefaultRoute = true;
            const QString hop = NextHop(row.NextHop);
            if (hop.isEmpty())
                continue;
            const bool v4 = row.NextHop.si_family == AF_INET;
            ULONG &best = v4 ? bestV4 : bestV6;
            if (row.Metric < best) {
                best = row.Metric;
                (v4 ? gatewayV4 : gatewayV6) = hop;
                if (v4 || gatewayV4.isEmpty())
                    routeInterface = row.InterfaceIndex;
            }
        }
        FreeMibTable(table);
    }
    found.Gateway = gatewayV4.isEmpty() ? gatewayV6 : gatewayV4;

    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        status = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr,
                                      reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
    }
    if (status == NO_ERROR) {
        QString first;
        for (auto *adapter = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()); adapter; adapter = adapter->Next) {
            if (adapter->OperStatus != IfOperStatusUp || !adapter->FirstDnsServerAddress)
                continue;
            const SOCKET_ADDRESS &dns = adapter->FirstDnsServerAddress->Address;
            const QString server = Numeric(dns.lpSockaddr, dns.iSockaddrLength);
            if (server.isEmpty())
                continue;
            // The adapter that carries the default route first.
            if (adapter->IfIndex == routeInterface || adapter->Ipv6IfIndex == routeInterface) {
                first = server;
                break;
            }
            if (first.isEmpty())
                first = server;
        }
        found.DnsServer = first;
    }
    if (found.DnsServer.isEmpty())
        found.DnsNote = QStringLiteral("nenhum servidor DNS configurado");
    return found;
}

// IcmpSendEcho2 / Icmp6SendEcho2 without an event or callback: one request at
// a time, each waiting for its reply or its time-out; no administrator rights.
std::vector<std::optional<double>> TLinkQuality::SystemEchoes(const QString &AAddress, int ACount, int AIntervalMs,
                                                              int ATimeoutMs, const TLineSink &AOnLine)
{
    std::vector<std::optional<double>> rtts(ACount, std::nullopt);
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *target = nullptr;
    if (getaddrinfo(AAddress.toLatin1().constData(), nullptr, &hints, &target) != 0 || !target) {
        for (int i = 0; i < ACount; ++i)
            AOnLine(ReplyLine(AAddress, i + 1, std::nullopt));
        return rtts;
    }
    const bool v6 = target->ai_family == AF_INET6;
    const HANDLE icmp = v6 ? Icmp6CreateFile() : IcmpCreateFile();
    char payload[32] = "quillmar link quality";
    std::vector<unsigned char> reply(sizeof(ICMPV6_ECHO_REPLY) + sizeof(ICMP_ECHO_REPLY) + sizeof payload + 64);
    const TClock::time_point start = TClock::now();
    for (int i = 0; i < ACount; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(qint64(i) * AIntervalMs));
        bool answered = false;
        const TClock::time_point sent = TClock::now();
        if (icmp != INVALID_HANDLE_VALUE) {
            if (v6) {
                sockaddr_in6 source{};
                source.sin6_family = AF_INET6;
                auto *destination = reinterpret_cast<sockaddr_in6 *>(target->ai_addr);
                if (Icmp6SendEcho2(icmp, nullptr, nullptr, nullptr, &source, destination, payload, WORD(sizeof payload),
                                   nullptr, reply.data(), DWORD(reply.size()), DWORD(ATimeoutMs)) > 0
                    && Icmp6ParseReplies(reply.data(), DWORD(reply.size())) > 0)
                    answered = reinterpret_cast<PICMPV6_ECHO_REPLY>(reply.data())->Status == IP_SUCCESS;
            } else {
                const IPAddr destination = reinterpret_cast<sockaddr_in *>(target->ai_addr)->sin_addr.s_addr;
                if (IcmpSendEcho2(icmp, nullptr, nullptr, nullptr, destination, payload, WORD(sizeof payload), nullptr,
                                  reply.data(), DWORD(reply.size()), DWORD(ATimeoutMs)) > 0)
                    answered = reinterpret_cast<PICMP_ECHO_REPLY>(reply.data())->Status == IP_SUCCESS;
            }
        }
        if (answered)
            rtts[i] = std::chrono::duration<double, std::milli>(TClock::now() - sent).count();
        AOnLine(ReplyLine(AAddress, i + 1, rtts[i]));
    }
    if (icmp != INVALID_HANDLE_VALUE)
        IcmpCloseHandle(icmp);
    freeaddrinfo(target);
    return rtts;
}
