/*
 * Runs the exchange in a separate probe process: the URL, pinned entry and start time go out as
 * arguments, and the result comes back as one encoded line on a pipe. Exchange polls that pipe in
 * short steps, so it notices a stopping program or a passed deadline. It kills the probe unless
 * the probe closed its output, always reaps it, and then decodes the line.
 */
#include "helpers/Connectivity.Runner.h"

#include "config/Main.Settings.h"
#include "helpers/Connectivity.ResultLine.h"
#include "platform/BackgroundJobs.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace ConnectivityExchange;
using std::chrono::milliseconds;

// Room past the exchange's own deadline for the probe to start and end.
constexpr long ProcessGraceMs = 1000;
// A result is a short line; anything longer is not the probe's.
constexpr size_t MaxOutput = 256;

// Holds the spawn settings: stdin from /dev/null, stdout onto the pipe, every descriptor above
// stderr closed. FReady stays false if any step fails, and Spawn then starts nothing.
class TSpawnSetup
{
public:
    explicit TSpawnSetup(int output)
    {
        posix_spawn_file_actions_init(&FActions);
        posix_spawnattr_init(&FAttributes);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // The program blocks and handles the termination signals itself; the
        // probe starts with none blocked and every one at its default.
        FReady = posix_spawn_file_actions_addopen(&FActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
                 posix_spawn_file_actions_adddup2(&FActions, output, STDOUT_FILENO) == 0 &&
                 posix_spawn_file_actions_addclosefrom_np(&FActions, STDERR_FILENO + 1) == 0 &&
                 posix_spawnattr_setsigmask(&FAttributes, &none) == 0 &&
                 posix_spawnattr_setsigdefault(&FAttributes, &all) == 0 &&
                 posix_spawnattr_setflags(&FAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~TSpawnSetup()
    {
        posix_spawn_file_actions_destroy(&FActions);
        posix_spawnattr_destroy(&FAttributes);
    }
    TSpawnSetup(const TSpawnSetup &) = delete;
    TSpawnSetup &operator=(const TSpawnSetup &) = delete;

    pid_t Spawn(const QByteArray &program, char *const argv[]) const
    {
        pid_t pid = -1;
        if (!FReady || ::posix_spawn(&pid, program.constData(), &FActions, &FAttributes, argv, environ) != 0)
            return -1;
        return pid;
    }

private:
    posix_spawn_file_actions_t FActions;
    posix_spawnattr_t FAttributes;
    bool FReady = false;
};

// Waits for the probe to exit so no zombie is left, retrying when a signal interrupts the wait.
void Reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

TResult ConnectivityRunner::Exchange(const QByteArray &AUrl, const QByteArray &APinned, TClock::time_point AStarted)
{
    TResult result;
    QByteArray program = QFile::encodeName(HelperProgramPath("QUILLMAR_PROBE_PATH", QStringLiteral("quillmar-probe")));
    QByteArray url = AUrl;
    QByteArray pinned = APinned;
    // The start travels as a count of steady_clock nanoseconds since its epoch, so the probe can
    // rebuild the same time point.
    QByteArray started = QByteArray::number(qint64(
        std::chrono::duration_cast<std::chrono::nanoseconds>(AStarted.time_since_epoch()).count()));
    char *const argv[] = {program.data(), url.data(), pinned.data(), started.data(), nullptr};

    int pipe[2];
    // With O_CLOEXEC neither pipe end leaks into other programs; the probe gets the write end only
    // as its stdout.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return result;
    // The write end is closed here right after the spawn, so read sees end of file as soon as the
    // probe closes its stdout or exits.
    const pid_t pid = TSpawnSetup(pipe[1]).Spawn(program, argv);
    ::close(pipe[1]);
    if (pid < 0) {
        ::close(pipe[0]);
        return result;
    }

    // The probe keeps the exchange's limits itself; this wait only makes sure
    // it never outlives them, nor the program.
    const TClock::time_point deadline = AStarted + milliseconds(OverallTimeoutMs + ProcessGraceMs);
    std::string output;
    bool ended = false;
    bool stopped = false;
    bool late = false;
    for (;;) {
        if (TBackgroundJobs::Stopping()) {
            stopped = true;
            break;
        }
        const TClock::time_point now = TClock::now();
        if (now >= deadline) {
            late = true;
            break;
        }
        // Each poll waits at most StopLookMs and never past the deadline: 120 ms left gives 50 and
        // 30 ms gives 30; ceil turns 0.4 ms into 1 rather than a zero wait.
        const long wait = std::clamp(long(std::chrono::ceil<milliseconds>(deadline - now).count()), 0L, StopLookMs);
        pollfd readable{pipe[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(wait));
        if (ready < 0 && errno != EINTR)
            break;
        // A poll timeout or an interrupted poll goes back to check for stopping and the deadline.
        if (ready <= 0)
            continue;
        char buffer[MaxOutput];
        const ssize_t count = ::read(pipe[0], buffer, sizeof buffer);
        if (count == 0) {
            ended = true;
            break;
        }
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;
        }
        output.append(buffer, size_t(count));
        // More than MaxOutput bytes is not a result line; leaving with ended false kills the probe
        // and yields an untried result.
        if (output.size() > MaxOutput)
            break;
    }
    ::close(pipe[0]);
    if (!ended)
        ::kill(pid, SIGKILL);
    Reap(pid);

    // Stopping is reported as aborted and a passed deadline as an overall timeout. Any other exit
    // without end of file, or a line Decode refuses, gives back an untried result.
    if (stopped) {
        result.Performed = true;
        result.Code = CURLE_ABORTED_BY_CALLBACK;
    } else if (late) {
        result.Performed = true;
        result.Code = CURLE_OPERATION_TIMEDOUT;
        result.Expired = TLimit::Overall;
    } else if (!ended || !Decode(output, &result)) {
        result = TResult{};
    }
    return result;
}
