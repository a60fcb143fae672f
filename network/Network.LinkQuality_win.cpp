/*
 * Windows versions of the same link-quality entry points: discovery, echoes and DNS queries are
 * delegated to the win32 layer, and its results are converted to the shared types.
 */
#include "network/Network.LinkQuality.h"

#include "platform/win32/Win32.h"

TLinkDiscovery TLinkQuality::SystemDiscovery()
{
    const win32::TNetworkPaths paths = win32::NetworkPaths();
    TLinkDiscovery found;
    found.HasDefaultRoute = paths.HasDefaultRoute;
    found.Gateway = QString::fromStdString(paths.Gateway);
    found.DnsServer = QString::fromStdString(paths.DnsServer);
    // An empty server gets a note saying none is configured.
    if (found.DnsServer.isEmpty())
        found.DnsNote = QStringLiteral("nenhum servidor DNS configurado");
    return found;
}

std::vector<std::optional<double>> TLinkQuality::SystemEchoes(const QString &AAddress, int ACount, int AIntervalMs,
                                                              int ATimeoutMs, const TLineSink &AOnLine)
{
    // win32::Echoes reports each request by sequence number, and the callback turns it into the
    // same reply line as on other platforms.
    return win32::Echoes(AAddress.toStdString(), ACount, AIntervalMs, ATimeoutMs,
                         [&](int sequence, std::optional<double> rtt) { AOnLine(ReplyLine(AAddress, sequence, rtt)); });
}

// The port is not used here. Returns nullopt when the win32 query reports no result.
std::optional<TDnsAnswer> TLinkQuality::QueryDns(const QString &AServer, quint16, const QString &AName, int ATimeoutMs)
{
    const std::optional<win32::TDnsQueryResult> result =
        win32::QueryDns(AServer.toStdString(), AName.toStdString(), ATimeoutMs);
    if (!result)
        return std::nullopt;
    // Mapped by position: win32 outcome 0 is Answered, 1 ServerFailure, 2 Refused and 3 TimedOut,
    // so both enums must keep this order.
    static constexpr TDnsOutcome outcomes[] = {TDnsOutcome::Answered, TDnsOutcome::ServerFailure, TDnsOutcome::Refused,
                                               TDnsOutcome::TimedOut};
    return TDnsAnswer{outcomes[int(result->Outcome)], result->Ms};
}
