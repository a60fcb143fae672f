#pragma once

#include "helpers/Connectivity.Verdict.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Round-trip figures of one series of echo requests.
struct TEchoStats
{
    int Sent = 0;
    int Received = 0;
    double MinMs = 0;
    double AvgMs = 0;
    double MaxMs = 0;
    // Mean absolute difference of successive round-trips (replies only).
    double JitterMs = 0;

    double LossPercent() const { return Sent > 0 ? 100.0 * (Sent - Received) / Sent : 0; }
    bool Answered() const { return Received > 0; }

    // One entry per request sent, in order; empty for a timeout.
    static TEchoStats From(const std::vector<std::optional<double>> &ARoundTrips);
};

// Where the system sends traffic and asks for names.
struct TLinkDiscovery
{
    bool HasDefaultRoute = false;
    QString Gateway;   // empty: no gateway (or a route without one)
    QString DnsServer; // empty: none configured or only a local stub
    QString DnsNote;   // why DnsServer is empty, when it is
};

// Where the problem is, from the measurements.
enum class TLinkVerdict { NoNetwork, LocalNetwork, CaptivePortal, Dns, Provider, Healthy };

struct TLinkInputs
{
    bool HasDefaultRoute = true;
    std::optional<TEchoStats> Gateway; // nullopt: not measured
    std::optional<TEchoStats> Dns;
    std::optional<TEchoStats> Target;
    bool TargetResolved = true;
    double ResolveMs = 0;
    TConnectivityKind Connectivity = TConnectivityKind::Online;
};

// The link-quality test: echo series to the gateway, the DNS server and the
// target host, the target's name-resolution time, the connectivity verdict,
// and one line that says where the problem is. Class-level only.
class TLinkQuality
{
public:
    TLinkQuality() = delete;

    using TLineSink = std::function<void(const QString &ALine)>;
    // Sends ACount echo requests to the numeric AAddress, AIntervalMs apart,
    // each answered within ATimeoutMs or counted lost; calls AOnLine with a
    // line per reply or loss as it happens. Returns one entry per request.
    using TEchoRunner = std::function<std::vector<std::optional<double>>(
        const QString &AAddress, int ACount, int AIntervalMs, int ATimeoutMs, const TLineSink &AOnLine)>;

    // The program's switch that runs the test and prints its lines.
    static constexpr const char *CommandSwitch = "--link-quality-test";
    // The command line that runs the test on AHost through this program
    // (or AProgram, a copy of it).
    static QString CommandLine(const QString &AHost);
    static QString CommandLine(const QString &AHost, const QString &AProgram);

    static constexpr int EchoCount = 10;
    static constexpr int EchoIntervalMs = 200;
    static constexpr int EchoTimeoutMs = 1000;

    // Thresholds of the verdict (documented in the manual).
    static constexpr double LocalLossPercent = 20;
    static constexpr double LocalJitterMs = 30;
    static constexpr double LocalAvgMs = 100;
    static constexpr double ProviderLossPercent = 20;
    static constexpr double ProviderJitterMs = 50;
    static constexpr double ProviderAvgMs = 300;
    static constexpr double DnsSlowMs = 1000;

    struct TOptions
    {
        QString TargetHost;
        QString ConnectivityUrl;
        // Numeric addresses to measure instead of the discovered ones.
        QString Gateway;
        QString DnsServer;
    };

    struct TResult
    {
        TLinkInputs Inputs;
        TLinkVerdict Verdict = TLinkVerdict::Healthy;
        TConnectivityResult Connectivity;
        QStringList Lines;
    };

    // Runs the whole test on the calling thread (about 10 s with every target
    // answering), streaming its lines to AOnLine.
    static TResult Run(const TOptions &AOptions, const TLineSink &AOnLine);

    static TLinkVerdict Judge(const TLinkInputs &AInputs);
    static QString VerdictText(TLinkVerdict AVerdict);
    // "<label> <address>: enviados 10, recebidos 10, perda 0 %, ..."
    static QString SummaryLine(const QString &ALabel, const QString &AAddress, const TEchoStats &AStats);
    static QString ReplyLine(const QString &AAddress, int ASequence, std::optional<double> ARoundTripMs);
    // A figure in milliseconds as the panel shows it ("0,05", "12,3").
    static QString Ms(double AValue);

    // --- Discovery ------------------------------------------------------------

    // The system's default route, gateway and first DNS server; a numeric
    // AGateway / ADnsServer takes the place of what the system reports.
    static TLinkDiscovery Discover(const QString &AGateway = {}, const QString &ADnsServer = {});
    // Tests replace discovery and the echo series; nullptr restores them.
    static void SetDiscovery(std::function<TLinkDiscovery()> ADiscovery);
    static void SetEchoRunner(TEchoRunner ARunner);

    // Pure parsers of the Linux sources, exposed for tests.
    // /proc/net/route: the default route with the lowest metric.
    static std::optional<QString> DefaultGatewayFromProcRoute(const QByteArray &AText, bool *AHasDefault);
    // /proc/net/ipv6_route, the same for IPv6.
    static std::optional<QString> DefaultGatewayFromProcIpv6Route(const QByteArray &AText, bool *AHasDefault);
    // resolv.conf: the nameserver lines, in order.
    static QStringList NameServers(const QByteArray &AResolvConf);
    // The DNS server to measure: the first configured one, or, behind
    // systemd-resolved's local stub, the first of its upstream servers.
    static QString PickDnsServer(const QStringList &AConfigured, const QStringList &AResolvedUpstream, QString *ANote);

#ifndef _WIN32
    // Where ICMP sockets are kept to privileged users: the series through
    // the system's ping, as PingCommand gives it.
    static QStringList PingCommand(const QString &AAddress, int ACount, int AIntervalMs, int ATimeoutMs);
    // Runs AProgram (a ping command line, no shell) through the program's
    // process tree and reads its replies and losses as ping prints them. A
    // program still running well after its series would have ended is ended.
    static std::vector<std::optional<double>> CommandEchoes(const QStringList &AProgram, const QString &AAddress,
                                                            int ACount, int AIntervalMs, int ATimeoutMs,
                                                            const TLineSink &AOnLine);
#endif

private:
    static TLinkDiscovery SystemDiscovery();
    static std::vector<std::optional<double>> SystemEchoes(const QString &AAddress, int ACount, int AIntervalMs,
                                                           int ATimeoutMs, const TLineSink &AOnLine);
};
