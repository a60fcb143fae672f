#include "platform/ProcessTree.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

extern char **environ;

struct TProcessTree::TImpl
{
    pid_t Pid = -1;
    int Output = -1;     // read end of the merged output pipe
    int Input = -1;      // write end of standard input, held open
    int Wake[2] = {-1, -1};
    bool Reaped = false;
};

namespace {

void CloseFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool IsExecutableFile(const std::string &path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program as execvp would find it, looked up before anything is created
// so a missing program costs nothing. Empty with `error` set when not found.
std::string Resolve(const std::string &program, int &error)
{
    if (program.empty()) {
        error = ENOENT;
        return {};
    }
    if (program.find('/') != std::string::npos) {
        // Let exec itself say what is wrong with an explicit path.
        error = 0;
        return program;
    }
    const char *env = ::getenv("PATH");
    const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    error = ENOENT;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(':', start);
        std::string candidate = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (candidate.empty())
            candidate.push_back('.');
        candidate.push_back('/');
        candidate.append(program);
        if (IsExecutableFile(candidate)) {
            error = 0;
            return candidate;
        }
        if (::access(candidate.c_str(), F_OK) == 0 && error == ENOENT)
            error = EACCES;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// In the child between fork and exec: only async-signal-safe calls.
void CloseInheritedFrom(int first, int keep)
{
#ifdef SYS_close_range
    if (keep > first)
        ::syscall(SYS_close_range, unsigned(first), unsigned(keep - 1), 0u);
    if (::syscall(SYS_close_range, unsigned(keep + 1), ~0u, 0u) == 0)
        return;
#endif
    long max = ::sysconf(_SC_OPEN_MAX);
    if (max < 0 || max > 65536)
        max = 65536;
    for (int fd = first; fd < max; ++fd)
        if (fd != keep)
            ::close(fd);
}

// The C library's texts are English outside a pt-BR locale; the program
// speaks pt-BR (UTF-8) whatever the locale.
const char *ErrorText(int code)
{
    switch (code) {
    case ENOENT:
        // The one failure a technician meets on a clean system.
        return "o programa não está instalado neste sistema";
    case EACCES:
    case EPERM:
        return "permissão negada";
    case ENOEXEC:
        return "formato de executável inválido";
    case ENOTDIR:
        return "um componente do caminho não é uma pasta";
    case ENAMETOOLONG:
        return "nome de arquivo longo demais";
    case ELOOP:
        return "links simbólicos demais no caminho";
    case ETXTBSY:
        return "o arquivo executável está em uso";
    case E2BIG:
        return "lista de argumentos longa demais";
    case ENOMEM:
        return "memória insuficiente";
    case EAGAIN:
        return "recurso temporariamente indisponível";
    case EMFILE:
    case ENFILE:
        return "arquivos abertos demais";
    default:
        return "sem descrição";
    }
}

TStartError ErrorFrom(int code)
{
    return TStartError{code, ErrorText(code)};
}

} // namespace

TProcessTree::~TProcessTree()
{
    if (!FImpl)
        return;
    CloseFd(FImpl->Output);
    CloseFd(FImpl->Input);
    CloseFd(FImpl->Wake[0]);
    CloseFd(FImpl->Wake[1]);
}

std::unique_ptr<TProcessTree> TProcessTree::Start(const std::vector<std::string> &argv, TStartError &error)
{
    int resolveError = 0;
    const std::string program = Resolve(argv.empty() ? std::string() : argv.front(), resolveError);
    if (program.empty()) {
        error = ErrorFrom(resolveError);
        return nullptr;
    }

    int out[2] = {-1, -1};
    int in[2] = {-1, -1};
    int report[2] = {-1, -1};
    int wake[2] = {-1, -1};
    auto closeAll = [&] {
        for (int *pair : {out, in, report, wake}) {
            CloseFd(pair[0]);
            CloseFd(pair[1]);
        }
    };
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0
        || ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = ErrorFrom(errno);
        closeAll();
        return nullptr;
    }

    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    const pid_t parent = ::getpid();
    // vfork: the child shares the program's memory until exec, so a large
    // program (the browser engine lives in it) starts commands as fast as a
    // small one. Signals stay blocked until the child has dropped every
    // handler of the program, so none of them runs in the child.
    sigset_t all;
    sigset_t saved;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &saved);
    const pid_t pid = ::vfork();
    if (pid == 0) {
        // Only system calls from here to exec.
        for (int sig = 1; sig < NSIG; ++sig) {
            struct sigaction current = {};
            if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_DFL)
                continue;
            // Dispositions set to "ignore" survive exec; a command gets the
            // defaults, except where ignoring is the caller's business.
            if (current.sa_handler == SIG_IGN && sig != SIGPIPE && sig != SIGTERM && sig != SIGINT
                && sig != SIGHUP && sig != SIGQUIT)
                continue;
            struct sigaction fallback = {};
            fallback.sa_handler = SIG_DFL;
            ::sigaction(sig, &fallback, nullptr);
        }
        // Own process group, so the whole tree can be signalled at once.
        ::setpgid(0, 0);
#ifdef __linux__
        // Ends with the program even when the program is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        CloseInheritedFrom(STDERR_FILENO + 1, report[1]);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(program.c_str(), args.data(), environ);
        const int code = errno;
        [[maybe_unused]] const ssize_t n = ::write(report[1], &code, sizeof code);
        ::_exit(127);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (pid < 0) {
        error = ErrorFrom(forkError);
        closeAll();
        return nullptr;
    }
    // Also here, so the group exists before anyone signals it.
    ::setpgid(pid, pid);
    CloseFd(out[1]);
    CloseFd(in[0]);
    CloseFd(report[1]);

    int code = 0;
    ssize_t n;
    do
        n = ::read(report[0], &code, sizeof code);
    while (n < 0 && errno == EINTR);
    CloseFd(report[0]);
    if (n == ssize_t(sizeof code)) {
        // exec failed: the child has already gone.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        error = ErrorFrom(code);
        closeAll();
        return nullptr;
    }

    std::unique_ptr<TProcessTree> tree(new TProcessTree);
    tree->FImpl = std::make_unique<TImpl>();
    tree->FImpl->Pid = pid;
    tree->FImpl->Output = out[0];
    tree->FImpl->Input = in[1];
    tree->FImpl->Wake[0] = wake[0];
    tree->FImpl->Wake[1] = wake[1];
    return tree;
}

std::int64_t TProcessTree::Id() const
{
    return FImpl->Pid;
}

std::ptrdiff_t TProcessTree::Read(char *buffer, std::size_t size)
{
    for (;;) {
        pollfd fds[2] = {{FImpl->Output, POLLIN, 0}, {FImpl->Wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (fds[1].revents)
            return -1;
        const ssize_t n = ::read(FImpl->Output, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 ? 0 : n;
    }
}

void TProcessTree::CancelRead()
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(FImpl->Wake[1], &byte, 1);
}

TExitStatus TProcessTree::WaitExit()
{
    TExitStatus status;
    siginfo_t info = {};
    while (::waitid(P_PID, id_t(FImpl->Pid), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR)
            return status;
    }
    if (info.si_code == CLD_EXITED) {
        status.Code = std::uint32_t(info.si_status);
    } else {
        status.Signalled = true;
        status.Signal = info.si_status;
    }
    return status;
}

void TProcessTree::Reap()
{
    if (FImpl->Reaped)
        return;
    int status = 0;
    while (::waitpid(FImpl->Pid, &status, 0) < 0 && errno == EINTR) {
    }
    FImpl->Reaped = true;
}

void TProcessTree::Terminate()
{
    // The group's id stays ours while its leader is not reaped.
    if (!FImpl->Reaped)
        ::kill(-FImpl->Pid, SIGTERM);
}

void TProcessTree::Kill()
{
    if (!FImpl->Reaped)
        ::kill(-FImpl->Pid, SIGKILL);
}
