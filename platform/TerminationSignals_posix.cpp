#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write to a descriptor; the notifier picks it up on
// the UI thread.
int g_pipe[2] = {-1, -1};
QSocketNotifier *g_notifier = nullptr;
std::function<void()> g_onSignal;

void Handler(int sig)
{
    const int saved = errno;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void InstallTerminationSignals(std::function<void()> onSignal)
{
    g_onSignal = std::move(onSignal);
    if (g_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
            return;
    }
    if (!g_notifier) {
        g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
        QObject::connect(g_notifier, &QSocketNotifier::activated, [] {
            char bytes[16];
            while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
            }
            if (g_onSignal)
                g_onSignal();
        });
    }
    struct sigaction action = {};
    action.sa_handler = &Handler;
    sigemptyset(&action.sa_mask);
    // A second signal finds the default action again: a program stuck while
    // ending can still be ended.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int sig : Signals)
        ::sigaction(sig, &action, nullptr);
}

void RemoveTerminationSignals()
{
    for (int sig : Signals)
        ::signal(sig, SIG_DFL);
    delete g_notifier;
    g_notifier = nullptr;
    g_onSignal = nullptr;
}
