#pragma once

#include <QString>
#include <QStringList>

// A richer answer than the yes/no check: where connectivity stops. Used by
// the link-quality test and the report; the yes/no check stays as it is.
enum class TConnectivityKind {
    NoNetwork,        // no interface up or no default route
    NoNameResolution, // the check's host name does not resolve
    CaptivePortal,    // a page (or 511) where 204 was expected
    Limited,          // resolves, but the check fails or times out
    Online,           // 204
};

struct TConnectivityResult
{
    TConnectivityKind Kind = TConnectivityKind::NoNetwork;
    long HttpStatus = 0; // final status after redirects; 0 when none came
    QString Detail;      // what went wrong, for the report (may be empty)
};

// The outcome of one name lookup with a deadline.
struct TResolveResult
{
    bool Resolved = false;
    bool TimedOut = false;
    // The resolver answered that the name does not exist (not a failure
    // to get an answer).
    bool NameUnknown = false;
    double ElapsedMs = 0;
    QStringList Addresses; // numeric, IPv4 first
};

// Class-level only.
class TConnectivityVerdict
{
public:
    TConnectivityVerdict() = delete;

    // Same budget as the yes/no check, per probe.
    static constexpr int ProbeTimeoutMs = 2000;

    // Resolves AHost, giving up after ATimeoutMs. A resolver that stalls
    // keeps only a background thread of its own, never the caller.
    static TResolveResult Resolve(const QString &AHost, int ATimeoutMs = ProbeTimeoutMs);

    // Probes AUrl with a HEAD, redirects followed as the yes/no check does.
    // ANetworkUp false (no default route) answers NoNetwork without probing.
    // Blocks for at most the name lookup, connect and response budgets.
    static TConnectivityResult Check(const QString &AUrl, bool ANetworkUp);

    // The final HTTP status (or 0 when no answer came) judged on its own.
    static TConnectivityKind KindForStatus(long AStatus);

    // One line of Portuguese for the panel and the report.
    static QString Text(TConnectivityKind AKind);
};
