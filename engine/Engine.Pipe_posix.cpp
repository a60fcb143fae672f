/*
 * Claims the answer channel and ties this process's life to the program's on POSIX; once
 * TakeOverStdout succeeds, nothing else printed can reach the channel.
 */
#include "engine/Engine.Pipe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace EnginePipe {

int TakeOverStdout()
{
    // Starting from 3, the copy can't land on descriptors 0-2, and close-on-exec keeps it out of
    // the engine's children.
    const int channel = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (channel < 0)
        return -1;
    // Standard error closed: then nowhere.
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const bool moved = nowhere >= 0 && ::dup2(nowhere, STDOUT_FILENO) >= 0;
        if (nowhere >= 0)
            ::close(nowhere);
        if (!moved)
            return -1;
    }
    return channel;
}

bool WriteAll(int descriptor, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A short write, say 3000 of 10000 bytes, advances by 3000 and loops for the other 7000.
        const ssize_t n = ::write(descriptor, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

QByteArray ReadInput()
{
    char buffer[4096];
    for (;;) {
        // End of input (0) and errors other than EINTR both give an empty array.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }
}

void EndWithParent()
{
    // A program gone makes writes fail, not kill this process.
    ::signal(SIGPIPE, SIG_IGN);
#ifdef __linux__
    // The parent is read first, so a change seen after prctl means it ended before the death
    // signal was armed.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Gone already, before the line above.
    if (::getppid() != parent)
        ::_exit(1);
#endif
}

} // namespace EnginePipe
