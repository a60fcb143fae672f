/*
 * Measures link quality on POSIX systems: echo round trips, a timed DNS query, and discovery of
 * the default gateway and DNS server from system files. SystemEchoes first tries SocketEchoes,
 * which drives an unprivileged ICMP datagram socket with its own send schedule and per-request
 * deadlines. When that socket cannot be set up, it falls back to CommandEchoes, which runs the
 * system ping built by PingCommand and parses its output lines. Both paths report each request
 * once through the line sink and return one optional round trip in milliseconds per request.
 * QueryDns points a private resolver state at a single server and classifies the outcome from the
 * resolver status and the reply header left in the buffer.
 */
#include "network/Network.LinkQuality.h"

#include "platform/ProcessTree.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <resolv.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;
using TRoundTrips = std::vector<std::optional<double>>;
// The resolver library's state; its own name is also a function's.
using TResolverState = struct __res_state;

// Reads at most 1 MiB (1 << 20 bytes); a file that cannot be opened, such as a missing
// resolv.conf, gives an empty array.
QByteArray ReadSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(1 << 20);
}

// Fractional milliseconds, so sub-millisecond round trips are kept; the result is negative if to
// precedes from.
double MsBetween(TClock::time_point from, TClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Echo requests over an unprivileged ICMP socket ("ping socket"); the
// kernel fills in the identifier and checksum. False when the system does
// not allow such sockets to this user.
bool SocketEchoes(const QString &address, int count, int intervalMs, int timeoutMs,
                  const TLinkQuality::TLineSink &onLine, TRoundTrips &rtts)
{
    // Numeric host only, so no name lookup happens here; a name or a malformed address makes this
    // return false, and SystemEchoes then falls back to the ping command.
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *target = nullptr;
    if (getaddrinfo(address.toLatin1().constData(), nullptr, &hints, &target) != 0 || !target)
        return false;
    const bool v6 = target->ai_family == AF_INET6;
    // SOCK_CLOEXEC keeps the descriptor out of any child process started later.
    const int fd = ::socket(target->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, v6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP));
    if (fd < 0) {
        freeaddrinfo(target);
        return false;
    }

    // One slot per request: rtts stays nullopt until a matching reply arrives in time, settled
    // marks requests already reported, and open counts requests sent but not yet settled.
    rtts.assign(count, std::nullopt);
    std::vector<TClock::time_point> sentAt(count);
    std::vector<bool> settled(count, false);
    int sent = 0, open = 0;
    const TClock::time_point start = TClock::now();
    // Sends follow a fixed schedule from start rather than from the previous send, so a slow pass
    // does not drift: with intervalMs 1000, index 3 (sequence 4) is due at start + 3000 ms.
    const auto sendTime = [&](int i) { return start + std::chrono::milliseconds(qint64(i) * intervalMs); };
    // Each request times out timeoutMs after its own recorded send instant, not after its
    // scheduled one.
    const auto deadline = [&](int i) { return sentAt[i] + std::chrono::milliseconds(timeoutMs); };

    // Runs until every request has been sent and each one has been settled, either by a reply or
    // by its deadline.
    while (sent < count || open > 0) {
        TClock::time_point now = TClock::now();
        // At most one request is sent per pass, even when several are overdue; the next one's time
        // has already passed, so waitMs comes out 0 and the following pass sends it.
        if (sent < count && now >= sendTime(sent)) {
            unsigned char packet[64] = {};
            packet[0] = v6 ? 128 : 8; // echo request
            // Sequence numbers are 1-based, so index i travels as i + 1, in network byte order at
            // offset 6, the ICMP header's sequence field.
            const quint16 sequence = htons(quint16(sent + 1));
            memcpy(packet + 6, &sequence, 2);
            sentAt[sent] = TClock::now();
            // A send that fails (no route, for one) is a request that gets no reply.
            ::sendto(fd, packet, sizeof packet, 0, target->ai_addr, target->ai_addrlen);
            ++sent;
            ++open;
        }
        now = TClock::now();
        // Any unsettled request whose deadline has passed is reported lost exactly once and stops
        // counting as open.
        for (int i = 0; i < sent; ++i) {
            if (!settled[i] && now >= deadline(i)) {
                settled[i] = true;
                --open;
                onLine(TLinkQuality::ReplyLine(address, i + 1, std::nullopt));
            }
        }
        // Sleep until the next send, the next deadline or a reply.
        TClock::time_point wake = sent < count ? sendTime(sent) : TClock::time_point::max();
        for (int i = 0; i < sent; ++i) {
            if (!settled[i])
                wake = std::min(wake, deadline(i));
        }
        // Reached only with nothing left to send and nothing unsettled.
        if (wake == TClock::time_point::max())
            break;
        // Rounded up so poll does not wake just before a deadline and spin; a wake time already
        // past gives 0, a non-blocking poll.
        const int waitMs = std::max(0, int(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count()));
        pollfd pfd{fd, POLLIN, 0};
        // A timeout or an interrupted poll simply starts the next pass, which handles due sends
        // and expired deadlines.
        if (::poll(&pfd, 1, waitMs) <= 0)
            continue;
        unsigned char reply[1500];
        // MSG_DONTWAIT keeps a spurious readiness from blocking the schedule; one datagram is read
        // per wake-up.
        const ssize_t got = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
        const TClock::time_point arrived = TClock::now();
        // Byte 0 is read as the ICMP type: 0 is the IPv4 echo reply and 129 the IPv6 one. Anything
        // shorter than the 8-byte ICMP header, or of another type, is skipped.
        if (got < 8 || reply[0] != (v6 ? 129 : 0))
            continue;
        quint16 sequence = 0;
        memcpy(&sequence, reply + 6, 2);
        const int i = int(ntohs(sequence)) - 1;
        // Skipped: sequence numbers never sent, duplicates of a settled request, and replies later
        // than the deadline, which count as lost when the deadline is reached.
        if (i < 0 || i >= sent || settled[i] || arrived > deadline(i))
            continue;
        settled[i] = true;
        --open;
        // Measured from the recorded send instant to the moment recv returned: sent at 2000.0 ms
        // and arrived at 2023.4 ms gives 23.4.
        rtts[i] = MsBetween(sentAt[i], arrived);
        onLine(TLinkQuality::ReplyLine(address, i + 1, rtts[i]));
    }
    ::close(fd);
    freeaddrinfo(target);
    return true;
}

} // namespace

// Times one A-record query sent to AServer:APort alone and classifies the result. On this platform
// it always returns an answer and never nullopt; an unusable server address or a failed resolver
// setup yields Refused.
std::optional<TDnsAnswer> TLinkQuality::QueryDns(const QString &AServer, quint16 APort, const QString &AName,
                                                 int ATimeoutMs)
{
    TDnsAnswer answer;
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *server = nullptr;
    // AServer must be a numeric address; a name is not resolved and counts as Refused.
    if (getaddrinfo(AServer.toLatin1().constData(), nullptr, &hints, &server) != 0 || !server) {
        answer.Outcome = TDnsOutcome::Refused;
        return answer;
    }
    // A private resolver state seeded by res_ninit and then overridden below; res_nquery uses only
    // this state.
    TResolverState state{};
    if (res_ninit(&state) != 0) {
        freeaddrinfo(server);
        answer.Outcome = TDnsOutcome::Refused;
        return answer;
    }
    // Only the measured server, once, with our limit (whole seconds here).
    state.nscount = 1;
    state.retry = 1;
    // retrans is in seconds: 2500 ms gives 2, and anything under 2000 ms gives 1.
    state.retrans = std::max(1, ATimeoutMs / 1000);
    // IPv6 servers go through the extension list: slot 0 of the IPv4 list is marked AF_UNSPEC, and
    // a heap copy carrying the port is placed in nsaddrs[0].
    if (server->ai_family == AF_INET6) {
        // res_nclose frees what it finds here.
        auto *address = static_cast<sockaddr_in6 *>(std::calloc(1, sizeof(sockaddr_in6)));
        if (!address) {
            res_nclose(&state);
            freeaddrinfo(server);
            answer.Outcome = TDnsOutcome::Refused;
            return answer;
        }
        std::memcpy(address, server->ai_addr, sizeof(sockaddr_in6));
        address->sin6_port = htons(APort);
        state.nsaddr_list[0].sin_family = AF_UNSPEC;
        state._u._ext.nsaddrs[0] = address;
    } else {
        // IPv4 servers go straight into slot 0, with the measured port set.
        std::memcpy(&state.nsaddr_list[0], server->ai_addr, sizeof(sockaddr_in));
        state.nsaddr_list[0].sin_port = htons(APort);
    }
    freeaddrinfo(server);

    // Zeroed so that when no reply arrives the header bytes read below stay zero, and the outcome
    // falls to Refused (connection refused) or TimedOut.
    unsigned char reply[1024] = {};
    const TClock::time_point start = TClock::now();
    // errno is cleared so that a refusal during this query is not confused with a stale value, and
    // it is saved at once before later calls can change it.
    errno = 0;
    // Class IN, type A; the measured time covers only this call.
    const int length = res_nquery(&state, AName.toLatin1().constData(), ns_c_in, ns_t_a, reply, sizeof reply);
    const int error = errno;
    answer.Ms = MsBetween(start, TClock::now());
    // Read before res_nclose ends use of the state.
    const int status = state.res_h_errno;
    res_nclose(&state);
    // A reply leaves its header in the buffer even when the call fails.
    const bool replied = (reply[2] & 0x80) != 0;
    const int rcode = reply[3] & 0x0f;
    // A reply saying the name or the record does not exist still proves the server answered, so
    // NXDOMAIN and no-data count as Answered. Otherwise SERVFAIL is ServerFailure; a refused
    // connection, any other error code or NO_RECOVERY is Refused; and silence is TimedOut.
    if (length >= 0 || status == HOST_NOT_FOUND || status == NO_DATA)
        answer.Outcome = TDnsOutcome::Answered;
    else if (replied && rcode == ns_r_servfail)
        answer.Outcome = TDnsOutcome::ServerFailure;
    else if (error == ECONNREFUSED || (replied && rcode != ns_r_noerror) || status == NO_RECOVERY)
        answer.Outcome = TDnsOutcome::Refused;
    else
        answer.Outcome = TDnsOutcome::TimedOut;
    return answer;
}

// -n gives numeric output, and -O prints a line for each request left without an answer, which
// CommandEchoes reads as a loss. -i takes seconds (1500 ms gives 1.5), and -W takes whole seconds,
// at least 1.
QStringList TLinkQuality::PingCommand(const QString &AAddress, int ACount, int AIntervalMs, int ATimeoutMs)
{
    // English output whatever the user's language, so the lines can be read.
    return {QStringLiteral("env"),
            QStringLiteral("LC_ALL=C"),
            QStringLiteral("ping"),
            QStringLiteral("-n"),
            QStringLiteral("-O"),
            QStringLiteral("-c"),
            QString::number(ACount),
            QStringLiteral("-i"),
            QString::number(AIntervalMs / 1000.0),
            QStringLiteral("-W"),
            QString::number(std::max(1, ATimeoutMs / 1000)),
            AAddress};
}

// Runs AProgram, reads its output line by line and fills one round trip per sequence number from
// lines matching the reply or no-answer pattern. A watchdog thread kills the process tree if the
// run outlives the series plus slack, which also makes the blocking read return. Every request not
// reported by the end is reported lost after the program ends.
std::vector<std::optional<double>> TLinkQuality::CommandEchoes(const QStringList &AProgram, const QString &AAddress,
                                                               int ACount, int AIntervalMs, int ATimeoutMs,
                                                               const TLineSink &AOnLine)
{
    // A negative count gives an empty result. settled keeps each sequence to a single report,
    // whatever order or repeats the output contains.
    TRoundTrips rtts(size_t(std::max(0, ACount)), std::nullopt);
    std::vector<bool> settled(rtts.size(), false);
    const auto settle = [&](int i, std::optional<double> rtt) {
        // Indices outside 0..ACount-1 (printed sequences outside 1..ACount) and repeats are
        // dropped.
        if (i < 0 || i >= ACount || settled[size_t(i)])
            return;
        settled[size_t(i)] = true;
        rtts[size_t(i)] = rtt;
        AOnLine(ReplyLine(AAddress, i + 1, rtt));
    };

    // Started like every command of the program: its own process group,
    // ended with us, no shell.
    std::vector<std::string> argv;
    for (const QString &part : AProgram)
        argv.push_back(part.toStdString());
    TStartError error;
    const std::unique_ptr<TProcessTree> tree = TProcessTree::Start(argv, error);
    // If the program cannot start, the reason is shown and every request is reported lost.
    if (!tree) {
        AOnLine(QStringLiteral("  ping indisponível: %1").arg(QString::fromStdString(error.Text).trimmed()));
        for (int i = 0; i < ACount; ++i)
            settle(i, std::nullopt);
        return rtts;
    }

    // A program that outlives its series is ended, which also ends the read.
    const auto limit = std::chrono::milliseconds(qint64(ACount) * AIntervalMs + ATimeoutMs + 3000);
    std::mutex lock;
    std::condition_variable changed;
    bool finished = false;
    // The watchdog waits for finished or the limit, and only on timeout does it kill the group and
    // cancel the read. The predicate covers spurious wakeups and a notify sent before the wait
    // began.
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        if (!changed.wait_for(guard, limit, [&] { return finished; })) {
            tree->Kill();
            tree->CancelRead();
        }
    });

    // Static, so each pattern is compiled once for all calls. A reply line gives the sequence and
    // the time; with "time<1 ms" the bound itself is taken as the value.
    static const QRegularExpression reply(QStringLiteral(R"(icmp_seq=(\d+)\b.*\btime[=<]([\d.]+) ms)"));
    static const QRegularExpression lost(QStringLiteral(R"(no answer yet for icmp_seq=(\d+))"));
    const auto take = [&](const QByteArray &bytes) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (const auto m = reply.match(line); m.hasMatch())
            settle(m.captured(1).toInt() - 1, m.captured(2).toDouble());
        else if (const auto n = lost.match(line); n.hasMatch())
            settle(n.captured(1).toInt() - 1, std::nullopt);
    };
    QByteArray pending;
    char buffer[4096];
    // Output arrives in arbitrary chunks, and pending keeps a partial line until its newline
    // comes. A Read result of 0 or less ends the loop.
    for (std::ptrdiff_t got; (got = tree->Read(buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, qsizetype(got));
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            take(pending.left(end));
            pending.remove(0, end + 1);
        }
    }
    // A last line with no newline is still parsed.
    if (!pending.isEmpty())
        take(pending);
    {
        // finished is set under the lock so the watchdog cannot miss it between its check and its
        // wait.
        const std::lock_guard guard(lock);
        finished = true;
    }
    changed.notify_all();
    // Joined before tree is used again and before the locals it captures by reference go out of
    // scope.
    watchdog.join();
    // The output has ended; whatever is left of the group goes.
    tree->Kill();
    tree->WaitExit();
    tree->Reap();
    // Anything still unsettled, such as requests the output never mentioned, is reported lost now.
    for (int i = 0; i < ACount; ++i)
        settle(i, std::nullopt);
    return rtts;
}

// Gateway takes the IPv4 default route's gateway first, then the IPv6 one, otherwise it stays
// empty. HasDefaultRoute holds when either table reports a default route. PickDnsServer chooses
// between the servers in /etc/resolv.conf and those in systemd-resolved's file, and may leave a
// note in DnsNote.
TLinkDiscovery TLinkQuality::SystemDiscovery()
{
    TLinkDiscovery found;
    bool v4Default = false, v6Default = false;
    const auto v4 = DefaultGatewayFromProcRoute(ReadSmallFile(QStringLiteral("/proc/net/route")), &v4Default);
    const auto v6 = DefaultGatewayFromProcIpv6Route(ReadSmallFile(QStringLiteral("/proc/net/ipv6_route")), &v6Default);
    found.HasDefaultRoute = v4Default || v6Default;
    found.Gateway = v4 ? *v4 : v6.value_or(QString());
    found.DnsServer =
        PickDnsServer(NameServers(ReadSmallFile(QStringLiteral("/etc/resolv.conf"))),
                      NameServers(ReadSmallFile(QStringLiteral("/run/systemd/resolve/resolv.conf"))), &found.DnsNote);
    return found;
}

std::vector<std::optional<double>> TLinkQuality::SystemEchoes(const QString &AAddress, int ACount, int AIntervalMs,
                                                              int ATimeoutMs, const TLineSink &AOnLine)
{
    TRoundTrips rtts;
    // False only when the socket path could not start (a non-numeric address or no ping socket);
    // once it has sent, its result stands.
    if (SocketEchoes(AAddress, ACount, AIntervalMs, ATimeoutMs, AOnLine, rtts))
        return rtts;
    // Systems that keep ICMP sockets to privileged users: their own ping.
    // Options fixed, address numeric: nothing from outside reaches them.
    return CommandEchoes(PingCommand(AAddress, ACount, AIntervalMs, ATimeoutMs), AAddress, ACount, AIntervalMs,
                         ATimeoutMs, AOnLine);
}
