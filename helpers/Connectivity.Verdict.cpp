/*
 * Gives the detailed connectivity verdict. Check first resolves the URL's host with a deadline, on
 * a detached thread so a stalled resolver never holds the caller. It then pins the first address
 * for the probe's HEAD and sorts the answer into a kind plus a pt-BR detail. The lookup thread and
 * the waiter share a TLookup through a shared_ptr, so whichever ends last frees it.
 */
#include "helpers/Connectivity.Verdict.h"

#include "helpers/Connectivity.Probe.h"
#include "platform/BackgroundJobs.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include "platform/win32/Win32.h"
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace {

// Filled by the lookup thread under Mutex and read by Resolve under the same lock; Finished is
// Done's predicate, so a notify sent before the wait starts is not lost.
struct TLookup
{
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    bool Resolved = false;
    bool NameUnknown = false;
    QStringList Addresses;
};

#ifdef _WIN32
QStringList Addresses(const QByteArray &host, bool &nameUnknown)
{
    QStringList found;
    for (const std::string &address : win32::ResolveAddresses(host.toStdString(), &nameUnknown))
        found.append(QString::fromStdString(address));
    return found;
}
#else
// An address that cannot be printed gives an empty string, which Addresses then skips.
QString NumericAddress(const sockaddr *address, socklen_t length)
{
    char text[NI_MAXHOST] = {};
    if (getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return QString::fromLatin1(text);
}

// Numeric addresses, IPv4 ones first, each once; `nameUnknown`: the
// resolver said the name does not exist.
QStringList Addresses(const QByteArray &host, bool &nameUnknown)
{
    QStringList v4, v6;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int error = getaddrinfo(host.constData(), nullptr, &hints, &found);
    // Any error other than EAI_NONAME leaves nameUnknown false, so a failed resolver is told apart
    // from a name that does not exist.
    nameUnknown = error == EAI_NONAME;
    const bool ok = error == 0;
    for (addrinfo *entry = ok ? found : nullptr; entry; entry = entry->ai_next) {
        const QString text = NumericAddress(entry->ai_addr, socklen_t(entry->ai_addrlen));
        // Every family other than AF_INET goes to the second list; contains drops an address the
        // resolver listed more than once.
        QStringList &list = entry->ai_family == AF_INET ? v4 : v6;
        if (!text.isEmpty() && !list.contains(text))
            list.append(text);
    }
    if (found)
        freeaddrinfo(found);
    return v4 + v6;
}
#endif

// Runs on the detached thread: it resolves without the lock, then publishes every field and
// Finished together and wakes the waiter.
void LookUp(const std::shared_ptr<TLookup> &lookup, const QByteArray &host)
{
    bool nameUnknown = false;
    const QStringList addresses = Addresses(host, nameUnknown);
    const std::lock_guard lock(lookup->Mutex);
    lookup->Finished = true;
    lookup->Addresses = addresses;
    lookup->Resolved = !lookup->Addresses.isEmpty();
    lookup->NameUnknown = nameUnknown;
    lookup->Done.notify_all();
}

// An address (IPv6 ones with their scope) needs no lookup, and has no
// ACE form: QUrl::toAce gives nothing for it.
bool IsAddress(const QString &host)
{
    return !QHostAddress(host).isNull();
}

// Names go to the resolver in ACE form, so an accented host becomes its xn-- label; addresses pass
// as they are.
QByteArray LookupName(const QString &host)
{
    return IsAddress(host) ? host.toLatin1() : QUrl::toAce(host);
}

} // namespace

TResolveResult TConnectivityVerdict::Resolve(const QString &AHost, int ATimeoutMs)
{
    TResolveResult result;
    QElapsedTimer clock;
    clock.start();
    auto lookup = std::make_shared<TLookup>();
    const QByteArray host = LookupName(AHost);
    try {
        // Detached: a stalled resolver keeps its own thread, not the caller.
        std::thread(LookUp, lookup, host).detach();
    } catch (...) {
        return result;
    }
    std::unique_lock lock(lookup->Mutex);
    // In short waits, so an ending program does not wait for the lookup.
    bool finished = false;
    // With ATimeoutMs 2000, waits of 50 ms repeat until 50 ms or less is left; that last wait runs
    // to the deadline and the loop ends. A stopping program also ends it after the current wait.
    for (;;) {
        const qint64 left = ATimeoutMs - clock.elapsed();
        finished = lookup->Done.wait_for(
            lock, std::chrono::milliseconds(std::clamp<qint64>(left, 0, TConnectivityProbe::StopLookMs)),
            [&] { return lookup->Finished; });
        if (finished || left <= TConnectivityProbe::StopLookMs || TBackgroundJobs::Stopping())
            break;
    }
    result.ElapsedMs = double(clock.nsecsElapsed()) / 1e6;
    // TimedOut is also set when a stopping program ended the wait before the lookup finished.
    result.TimedOut = !finished;
    if (finished) {
        result.Resolved = lookup->Resolved;
        result.NameUnknown = lookup->NameUnknown;
        result.Addresses = lookup->Addresses;
    }
    return result;
}

TConnectivityKind TConnectivityVerdict::KindForStatus(long AStatus)
{
    // For example, 204 is Online; 200, 302 and 511 are CaptivePortal; 404, 500 and 0 are Limited.
    if (AStatus == 204)
        return TConnectivityKind::Online;
    // 511 is the status defined for a network that wants a login first.
    if ((AStatus >= 200 && AStatus < 400) || AStatus == 511)
        return TConnectivityKind::CaptivePortal;
    return TConnectivityKind::Limited;
}

TConnectivityResult TConnectivityVerdict::Check(const QString &AUrl, bool ANetworkUp)
{
    const TConnectivityProbe::TClock::time_point started = TConnectivityProbe::TClock::now();
    TConnectivityResult result;
    if (!ANetworkUp) {
        result.Kind = TConnectivityKind::NoNetwork;
        return result;
    }
    const QUrl url(AUrl);
    const QString host = url.host();
    if (!url.isValid() || host.isEmpty()) {
        result.Kind = TConnectivityKind::Limited;
        result.Detail = QStringLiteral("endereço de verificação inválido");
        return result;
    }
    // A URL without a port takes 443 for https and 80 for any other scheme.
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    QByteArray resolve;
    // A literal address skips both the lookup and the pinning, leaving resolve empty.
    if (!IsAddress(host)) {
        const TResolveResult resolved = Resolve(host);
        if (!resolved.Resolved) {
            result.Kind = TConnectivityKind::NoNameResolution;
            if (resolved.TimedOut)
                result.Detail = QStringLiteral("%1: resolução sem resposta em %2 ms").arg(host).arg(ProbeTimeoutMs);
            else if (resolved.NameUnknown)
                result.Detail = QStringLiteral("%1: nome não encontrado").arg(host);
            else
                result.Detail = QStringLiteral("%1: o servidor DNS não deu resposta válida").arg(host);
            return result;
        }
        // The first address is IPv4 when there is one; an IPv6 one is bracketed, as in
        // "host:443:[2001:db8::1]", so its colons stay apart from the entry's separators.
        QString pinned = resolved.Addresses.first();
        if (pinned.contains(QLatin1Char(':')))
            pinned = QLatin1Char('[') + pinned + QLatin1Char(']');
        resolve = QStringLiteral("%1:%2:%3").arg(QString::fromLatin1(QUrl::toAce(host))).arg(port).arg(pinned).toUtf8();
    }
    // The lookup above already paid from the first hop's connect limit and
    // from the one deadline over the whole check.
    const TConnectivityProbe::TAnswer answer = TConnectivityProbe::Head(url.toEncoded(), resolve, started);

    result.HttpStatus = answer.Status;
    switch (answer.Outcome) {
    case TConnectivityProbe::TOutcome::Answered:
    // A chain stopped at the redirect limit is judged by its last hop's status, so a 302 there
    // reads as a captive portal.
    case TConnectivityProbe::TOutcome::TooManyRedirects:
        result.Kind = KindForStatus(answer.Status);
        if (result.Kind != TConnectivityKind::Online)
            result.Detail = QStringLiteral("resposta HTTP %1 em vez de 204").arg(answer.Status);
        break;
    case TConnectivityProbe::TOutcome::NoName:
        // A redirect to a name that does not resolve.
        result.Kind = TConnectivityKind::NoNameResolution;
        result.Detail = answer.Error;
        break;
    // Failed also covers a probe that never ran, and Detail is then empty.
    case TConnectivityProbe::TOutcome::Failed:
        result.Kind = TConnectivityKind::Limited;
        result.Detail = answer.Error;
        break;
    }
    return result;
}

QString TConnectivityVerdict::Text(TConnectivityKind AKind)
{
    switch (AKind) {
    case TConnectivityKind::NoNetwork:
        return QStringLiteral("sem rede (nenhuma interface ativa ou rota padrão)");
    case TConnectivityKind::NoNameResolution:
        return QStringLiteral("sem resolução de nomes (DNS)");
    case TConnectivityKind::CaptivePortal:
        return QStringLiteral("portal cativo (a rede pede login)");
    case TConnectivityKind::Limited:
        return QStringLiteral("limitada (conecta, mas a verificação falha ou não responde)");
    case TConnectivityKind::Online:
        return QStringLiteral("online");
    }
    return {};
}
