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

// How one DNS query ended.
enum class TDnsOutcome {
    Answered,      // an answer came, the name found or not (the service works)
    ServerFailure, // the server answered that it could not resolve (SERVFAIL)
    Refused,       // refused by the server, or nothing listens on its port
    TimedOut,      // no answer within the limit
};

struct TDnsAnswer
{
    TDnsOutcome Outcome = TDnsOutcome::TimedOut;
    double Ms = 0;
};

// Figures of one series of DNS queries to one server.
struct TDnsStats
{
    int Sent = 0;
    int Answered = 0;
    int ServerFailures = 0;
    int Refused = 0;
    int TimedOut = 0;
    double MinMs = 0; // over the answered queries
    double AvgMs = 0;
    double MaxMs = 0;

    // Share of queries that got no usable answer.
    double FailedPercent() const { return Sent > 0 ? 100.0 * (Sent - Answered) / Sent : 0; }
    bool Serves() const { return Answered > 0; }

    static TDnsStats From(const std::vector<TDnsAnswer> &AAnswers);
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
// Blocked: the network answers, but the connectivity address answers with
// an error status (a proxy's or firewall's refusal) or not at all.
enum class TLinkVerdict { NoNetwork, LocalNetwork, CaptivePortal, Dns, Provider, Blocked, Healthy };

struct TLinkInputs
{
    bool HasDefaultRoute = true;
    std::optional<TEchoStats> Gateway; // nullopt: not measured
    std::optional<TEchoStats> Dns;     // echoes to the DNS server: shown, not judged
    std::optional<TDnsStats> DnsQueries;
    std::optional<TEchoStats> Target;
    bool TargetResolved = true;
    bool TargetResolveTimedOut = false;
    double ResolveMs = 0;
    TConnectivityKind Connectivity = TConnectivityKind::Online;
    long HttpStatus = 0; // the connectivity check's final status; 0 when none came
    double CheckMs = -1; // the whole connectivity check when it got an answer; -1 otherwise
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
    // The connectivity check (its name lookup and HEAD) when the target
    // ignores echo requests.
    static constexpr double ProviderCheckMs = 1000;

    // DNS queries: a fixed name every resolver can answer (reserved for
    // examples, so its answer never changes), several tries.
    static constexpr const char *DnsQueryName = "example.com";
    static constexpr int DnsQueryCount = 5;
    static constexpr int DnsQueryTimeoutMs = 1000;

    struct TOptions
    {
        QString TargetHost;
        QString ConnectivityUrl;
        // Numeric addresses to measure instead of the discovered ones.
        QString Gateway;
        QString DnsServer;
        // The DNS server's port (tests run a stand-in on loopback; the
        // Windows query API always asks port 53).
        quint16 DnsPort = 53;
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
    // The "Diagnóstico:" line: the verdict, with what in AInputs led to it
    // or what looked odd but was weighed against the rest.
    static QString VerdictText(TLinkVerdict AVerdict, const TLinkInputs &AInputs = {});
    // "  consulta 1 a 10.0.0.1: resposta em 1,20 ms"
    static QString DnsQueryLine(const QString &AServer, int ASequence, const TDnsAnswer &AAnswer);
    static QString DnsSummaryLine(const QString &AServer, const TDnsStats &AStats);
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

    // One query for AName (type A) to the DNS server AServer (numeric) on
    // APort, through the system's resolver library, no cache, no search list.
    // None when the system's library cannot ask that server (Windows: IPv6).
    static std::optional<TDnsAnswer> QueryDns(const QString &AServer, quint16 APort, const QString &AName,
                                              int ATimeoutMs);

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
