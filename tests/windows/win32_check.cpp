// Checks of the Win32 layer, built with mingw-w64 and run under Wine by
// scripts/windows-check. Plain C++: no Qt, no test framework. The program is
// also its own helper (the --child-* modes) for the runner's checks. Its last
// line is "N passed, N failed".
#include "platform/ProcessTree.h"
#include "platform/WindowsVersion.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Windows.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <io.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tallies shared by Check and by the summary lines that main and CheckEchoTimeout print; the
// process exit code is 0 only when g_failed is still 0.
int g_passed = 0;
int g_failed = 0;

// Records one result and prints it at once as "PASS   name" or "FAIL!  name: detail", where the ":
// " is left out when detail is empty. Flushing after each line keeps results in step when stdout
// is a pipe, even if a later check hangs and the run is cut short.
void Check(bool ok, const std::string &name, const std::string &detail = {})
{
    if (ok) {
        ++g_passed;
        std::printf("PASS   %s\n", name.c_str());
    } else {
        ++g_failed;
        std::printf("FAIL!  %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
    std::fflush(stdout);
}

std::string Utf8(const std::wstring &text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

// Every child mode is reached by starting this same executable again, so the parent and its
// helpers always share one build and one table of console outputs.
std::wstring Self()
{
    return win32::ExecutablePath();
}

// Wraps the path in double quotes so a folder with spaces stays one argument on the command line.
// Quotes inside the path are not escaped.
std::wstring Quoted(const std::wstring &path)
{
    return L"\"" + path + L"\"";
}

// Every child run has a time limit: past it the whole tree is killed, so a
// check that goes wrong fails instead of hanging.
constexpr int ChildLimitMs = 20000;

// Kills a process tree that outlives a time limit, so a child that hangs makes its check fail
// instead of blocking the whole run. The tree passed in must outlive the watchdog, because the
// thread keeps a reference to it.
class TWatchdog
{
public:
    // The thread starts in the member initializer. This works only because FThread is declared
    // after the mutex, the condition variable and both flags, since members are built in
    // declaration order.
    explicit TWatchdog(TProcessTree &tree, int limitMs = ChildLimitMs)
        : FThread([this, &tree, limitMs] {
              std::unique_lock lock(FMutex);
              // With a predicate, wait_for returns false only when the limit ran out and FFinished
              // is still false. Spurious wake-ups are retried, and a Stop that comes first makes
              // it return true without killing anything.
              if (!FDone.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return FFinished; })) {
                  FFired = true;
                  tree.Kill();
              }
          })
    {
    }
    // Stop is idempotent. A second call finds the thread no longer joinable and just returns
    // FFired, so calling Stop early and then letting the destructor run is fine.
    ~TWatchdog() { Stop(); }
    TWatchdog(const TWatchdog &) = delete;
    TWatchdog &operator=(const TWatchdog &) = delete;
    // Ends the watch; true when the limit had run out.
    bool Stop()
    {
        {
            // FFinished is set under the lock, so the watcher cannot check the predicate, miss the
            // change and then sleep through the notify.
            const std::lock_guard lock(FMutex);
            FFinished = true;
        }
        FDone.notify_all();
        if (FThread.joinable())
            FThread.join();
        // FFired is read only after join, so any write the watcher made to it is visible here.
        return FFired;
    }

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FFinished = false;
    bool FFired = false;
    std::thread FThread;
};

// Runs a command line to its end (or its time limit) and returns everything
// it wrote.
std::string RunAll(const std::wstring &line, TExitStatus *status = nullptr, TStartError *error = nullptr)
{
    // On a failed start, the error goes to *error only when the caller asked for it. The returned
    // text becomes a marker with the reason, so the check detail shows why there was no output.
    TStartError failure;
    std::unique_ptr<TProcessTree> tree = TProcessTree::Start(line, failure);
    if (!tree) {
        if (error)
            *error = failure;
        return "<not started: " + failure.Text + ">";
    }
    // The watchdog is armed before the reads because Read blocks until output arrives or the pipe
    // ends. If the child hangs, the kill closes the pipe and Read returns.
    TWatchdog watchdog(*tree);
    std::string out;
    char buffer[512];
    for (;;) {
        // A result of 0 or less ends the loop; it means end of output or a read error.
        const std::ptrdiff_t n = tree->Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
    }
    // After the pipe has ended, WaitExit collects the status. Stop then tells whether the limit
    // had fired; with ChildLimitMs at 20000 the marker reads "<killed after 20 s>".
    const TExitStatus exit = tree->WaitExit();
    if (watchdog.Stop())
        out += "<killed after " + std::to_string(ChildLimitMs / 1000) + " s>";
    if (status)
        *status = exit;
    return out;
}

// A copy of this program planted as cmd.exe answers to that name alone.
bool PlantedAsCmd()
{
    // Takes the file name after the last backslash or slash. With neither, find_last_of gives npos
    // and npos + 1 wraps to 0, so the whole string is kept. Lowercasing lets "CMD.EXE" match as
    // well.
    std::wstring name = Self();
    name = name.substr(name.find_last_of(L"\\/") + 1);
    for (wchar_t &c : name)
        c = wchar_t(std::towlower(c));
    return name == L"cmd.exe";
}

// Polls every 50 ms. With ms = 5000 that is up to 100 polls, followed by one final check after the
// loop, so a process that ends during the last sleep is still reported gone.
bool WaitUntilGone(std::uint32_t pid, int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (!win32::ProcessExists(pid))
            return true;
        Sleep(50);
    }
    return !win32::ProcessExists(pid);
}

// What Portuguese Windows's console programs write to a pipe, in code page
// 850 (CR LF line ends), and the text each line must come out as.
struct TConsoleLine
{
    // Bytes is the raw line without its line end, as written to the pipe; Text is what that line
    // must decode to.
    const char *Bytes;
    const wchar_t *Text;
};
struct TConsoleOutput
{
    // Name appears in the check's title, so a failing output can be identified.
    const char *Name;
    std::vector<TConsoleLine> Lines;
};
// A function-local static, built on first use. Its indices are the argument passed to
// --child-cp850, so the parent and the child pick the same entry by position; reordering it
// changes nothing as long as both sides run this build.
const std::vector<TConsoleOutput> &ConsoleOutputs()
{
    static const std::vector<TConsoleOutput> outputs = {
        {"ipconfig /all",
         {{"Configura\x87\xc6o de IP do Windows", L"Configura\u00e7\u00e3o de IP do Windows"},
          {"   Sufixo DNS prim\xa0rio . . . . . . . . . . . : lan",
           L"   Sufixo DNS prim\u00e1rio . . . . . . . . . . . : lan"},
          {"   Tipo de n\xa2. . . . . . . . . . . . . . . . : h\xa1" "brido",
           L"   Tipo de n\u00f3. . . . . . . . . . . . . . . . : h\u00edbrido"},
          {"   Roteamento de IP ativado. . . . . . . . . . : n\xc6o",
           L"   Roteamento de IP ativado. . . . . . . . . . : n\u00e3o"},
          {"   Descri\x87\xc6o . . . . . . . . . . . . . . . . : Conex\xc6o de Rede Intel(R)",
           L"   Descri\u00e7\u00e3o . . . . . . . . . . . . . . . . : Conex\u00e3o de Rede Intel(R)"},
          {"   Endere\x87o F\xa1sico . . . . . . . . . . . . . . : 00-1A-2B-3C-4D-5E",
           L"   Endere\u00e7o F\u00edsico . . . . . . . . . . . . . . : 00-1A-2B-3C-4D-5E"},
          {"   Concess\xc6o Obtida. . . . . . . . . . . . . . : ter\x87" "a-feira, 15 de dezembro de 2026 08:12:03",
           L"   Concess\u00e3o Obtida. . . . . . . . . . . . . . : ter\u00e7a-feira, 15 de dezembro de 2026 08:12:03"}}},
        {"arp -a",
         {{"Interface: 192.168.0.10 --- 0x7", L"Interface: 192.168.0.10 --- 0x7"},
          {"  Endere\x87o IP           Endere\x87o f\xa1sico       Tipo",
           L"  Endere\u00e7o IP           Endere\u00e7o f\u00edsico       Tipo"},
          {"  192.168.0.1           00-1a-2b-3c-4d-5e     din\x83mico",
           L"  192.168.0.1           00-1a-2b-3c-4d-5e     din\u00e2mico"},
          {"  192.168.0.255         ff-ff-ff-ff-ff-ff     est\xa0tico",
           L"  192.168.0.255         ff-ff-ff-ff-ff-ff     est\u00e1tico"}}},
        {"ping",
         {{"Disparando 192.168.0.1 com 32 bytes de dados:", L"Disparando 192.168.0.1 com 32 bytes de dados:"},
          {"Resposta de 192.168.0.1: bytes=32 tempo<1ms TTL=64",
           L"Resposta de 192.168.0.1: bytes=32 tempo<1ms TTL=64"},
          {"Esgotado o tempo limite do pedido.", L"Esgotado o tempo limite do pedido."},
          {"Estat\xa1sticas do Ping para 192.168.0.1:", L"Estat\u00edsticas do Ping para 192.168.0.1:"},
          {"    Pacotes: Enviados = 4, Recebidos = 3, Perdidos = 1 (25% de perda),",
           L"    Pacotes: Enviados = 4, Recebidos = 3, Perdidos = 1 (25% de perda),"},
          {"Aproximar um n\xa3mero redondo de vezes em milissegundos:",
           L"Aproximar um n\u00famero redondo de vezes em milissegundos:"},
          {"    M\xa1nimo = 0ms, M\xa0ximo = 1ms, M\x82" "dia = 0ms",
           L"    M\u00ednimo = 0ms, M\u00e1ximo = 1ms, M\u00e9dia = 0ms"}}},
        {"tracert",
         {{"Rastreando a rota para gateway [192.168.0.1]", L"Rastreando a rota para gateway [192.168.0.1]"},
          {"com no m\xa0ximo 30 saltos:", L"com no m\u00e1ximo 30 saltos:"},
          {"  1    <1 ms    <1 ms    <1 ms  192.168.0.1", L"  1    <1 ms    <1 ms    <1 ms  192.168.0.1"},
          {"  2     *        *        *     Esgotado o tempo limite do pedido.",
           L"  2     *        *        *     Esgotado o tempo limite do pedido."},
          {"Rastreamento conclu\xa1" "do.", L"Rastreamento conclu\u00eddo."}}},
        {"netsh",
         {{"    Descri\x87\xc6o              : Intel(R) Wi-Fi 6 AX201",
           L"    Descri\u00e7\u00e3o              : Intel(R) Wi-Fi 6 AX201"},
          {"    Estado                 : conectado", L"    Estado                 : conectado"},
          {"    Perfil                 : Escrit\xa2rio Jo\xc6o", L"    Perfil                 : Escrit\u00f3rio Jo\u00e3o"},
          {"Redefini\x87\xc6o do Cat\xa0logo Winsock conclu\xa1" "da com \x88xito.",
           L"Redefini\u00e7\u00e3o do Cat\u00e1logo Winsock conclu\u00edda com \u00eaxito."}}},
    };
    return outputs;
}

// An index out of range gives an empty string, so that child writes nothing. Every line gets
// "\r\n" appended, so the reader has to strip the CR before decoding.
std::string ConsoleOutputBytes(int index)
{
    std::string bytes;
    if (index < 0 || size_t(index) >= ConsoleOutputs().size())
        return bytes;
    for (const TConsoleLine &line : ConsoleOutputs()[size_t(index)].Lines)
        bytes += std::string(line.Bytes) + "\r\n";
    return bytes;
}

int Child(const char *mode, int argc, char **argv)
{
    // Binary mode stops the C runtime from turning '\n' into CR LF. The parent compares against
    // bare "\n" lines such as "out 1\nerr 1\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Flushing after each write sends it to the pipe at once. Because stdout and stderr share one
    // pipe in the tree, the parent sees this exact alternation, which CheckMergedHiddenStart tests
    // as a prefix.
    if (!std::strcmp(mode, "--child-emit")) {
        // Alternating streams: one pipe keeps the order of the writes.
        std::fputs("out 1\n", stdout);
        std::fflush(stdout);
        std::fputs("err 1\n", stderr);
        std::fflush(stderr);
        std::fputs("out 2\n", stdout);
        std::fflush(stdout);
        std::fputs("err 2\n", stderr);
        std::fflush(stderr);
        // Reports how the parent asked for this process to be shown, whether it has a console
        // window, and its priority class. CheckMergedHiddenStart looks for "show 1 0 " (SW_HIDE is
        // 0) and for "priority 32", which is NORMAL_PRIORITY_CLASS (0x20).
        STARTUPINFOW start = {};
        start.cb = sizeof start;
        GetStartupInfoW(&start);
        std::printf("show %d %d console %d priority %lu\n", (start.dwFlags & STARTF_USESHOWWINDOW) ? 1 : 0,
                    int(start.wShowWindow), GetConsoleWindow() != nullptr ? 1 : 0,
                    static_cast<unsigned long>(GetPriorityClass(GetCurrentProcess())));
        return 0;
    }
    // Exits with argv[2] read through atoi; a missing or non-numeric argument gives 0.
    if (!std::strcmp(mode, "--child-exit"))
        return argc > 2 ? std::atoi(argv[2]) : 0;
    if (!std::strcmp(mode, "--child-crash")) {
        // No crash dialog, no debugger: just the status a crash ends with,
        // STATUS_ACCESS_VIOLATION.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
        // A filter that returns EXCEPTION_EXECUTE_HANDLER ends the process with the exception code
        // as its status, here 0xC0000005, which CheckExitCodes expects. Since the exception cannot
        // be continued, the return after it is never reached.
        SetUnhandledExceptionFilter([](EXCEPTION_POINTERS *) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
        RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        return 0;
    }
    if (!std::strcmp(mode, "--child-sleep")) {
        // Sleeps longer than any wait in this program, so it only ends when a tree kill or
        // termination ends it.
        Sleep(60000);
        return 0;
    }
    // The grandchild is started with a plain CreateProcessW, not through TProcessTree. Only a tree
    // end that also reaches processes started by its members can take it down.
    if (!std::strcmp(mode, "--child-grandchild")) {
        // Starts a grandchild that outlives this process unless its tree is ended.
        std::wstring line = Quoted(Self()) + L" --child-sleep";
        STARTUPINFOW start = {};
        start.cb = sizeof start;
        PROCESS_INFORMATION info = {};
        // Exit code 2 comes with no output, so the parent parses no pid (strtoul gives 0) and its
        // check fails.
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &info))
            return 2;
        // The pid is the first output line; the parent reads up to the first '\n' and parses this
        // number. The handles are closed because only the pid is needed.
        std::printf("%lu\n", static_cast<unsigned long>(info.dwProcessId));
        std::fflush(stdout);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        Sleep(60000);
        return 0;
    }
    if (!std::strcmp(mode, "--child-utf8")) {
        // The bytes given are UTF-8; CheckUtf8Output expects these exact bytes, unchanged, at the
        // other end of the pipe.
        win32::WriteStandardOutput("resolu\xc3\xa7\xc3\xa3o, conex\xc3\xb5""es\n");
        return 0;
    }
    // Writes straight to the standard output handle with WriteFile, bypassing the C runtime, so
    // the bytes reach the pipe exactly as given.
    if (!std::strcmp(mode, "--child-cp850") && argc > 2) {
        // A console program's output as it reaches a pipe: code page 850
        // bytes, CR LF line ends, written in odd pieces.
        const std::string bytes = ConsoleOutputBytes(std::atoi(argv[2]));
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        // Piece sizes cycle through 1, 2, 3, 5, 7, 11, 13, so line ends (including a CR split from
        // its LF) fall at varied places across reads.
        const size_t pieces[] = {1, 2, 3, 5, 7, 11, 13};
        for (size_t at = 0, i = 0; at < bytes.size(); ++i) {
            // The last piece is trimmed to what is left: with 4 bytes remaining and a piece of 7,
            // only 4 are written.
            const size_t n = std::min(pieces[i % 7], bytes.size() - at);
            DWORD written = 0;
            WriteFile(out, bytes.data() + at, DWORD(n), &written, nullptr);
            at += n;
            // Pausing after writes 0, 3, 6 and so on keeps pieces from merging into a single read
            // on the parent's side.
            if (i % 3 == 0)
                Sleep(1);
        }
        return 0;
    }
    // Acts like the program in small. It starts a grandchild chain through TProcessTree, passes
    // the grandchild's pid on, and then either crashes or waits to be ended from outside. Exit
    // code 3 means the pipe ended before a full line came.
    if (!std::strcmp(mode, "--child-runner") && argc > 2) {
        // This program in small: a runner with a command of its own running,
        // then ended from outside, or crashing.
        TStartError error;
        std::unique_ptr<TProcessTree> tree = TProcessTree::Start(Quoted(Self()) + L" --child-grandchild", error);
        if (!tree)
            return 2;
        std::string out;
        char buffer[64];
        while (out.find('\n') == std::string::npos) {
            const std::ptrdiff_t n = tree->Read(buffer, sizeof buffer);
            if (n <= 0)
                return 3;
            out.append(buffer, size_t(n));
        }
        // Prints "<tree id> <grandchild pid>\n". The newline is already in out, since it is the
        // grandchild's own first line.
        std::printf("%lld %s", static_cast<long long>(tree->Id()), out.c_str());
        std::fflush(stdout);
        if (!std::strcmp(argv[2], "crash")) {
            SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
            SetUnhandledExceptionFilter([](EXCEPTION_POINTERS *) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
            RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        }
        Sleep(60000);
        return 0;
    }
    if (!std::strcmp(mode, "--child-hold-lock") && argc > 2) {
        const std::string path = argv[2];
        // The path is widened byte by byte, so only ASCII paths come through unchanged.
        const int lock = win32::TakeRunLock(std::wstring(path.begin(), path.end()));
        // After reporting, the process sleeps, so the lock stays held until the parent kills it.
        std::fputs(lock >= 0 ? "held\n" : "not held\n", stdout);
        std::fflush(stdout);
        Sleep(60000);
        return 0;
    }
    if (!std::strcmp(mode, "--child-environment") && argc > 2) {
        // Started by the shell, which gives no pipe: the answer goes to a file.
        FILE *file = std::fopen(argv[2], "wb");
        if (!file)
            return 2;
        for (const char *name : {"QUILLMAR_CHECK_OWN", "QUILLMAR_CHECK_USER"}) {
            const char *value = std::getenv(name);
            std::fprintf(file, "%s=%s\n", name, value ? value : "<unset>");
        }
        std::fclose(file);
        return 0;
    }
    if (!std::strcmp(mode, "--child-debug-line")) {
        // CheckDebugLine runs this mode under itself as debugger and expects exactly this text as
        // the debug string.
        win32::DebugOutput(L"DEBUG: Executing: ping amazon.com");
        return 0;
    }
    // Exit code 64 answers any --child- mode not handled above.
    return 64;
}

// rfind(prefix, 0) == 0 is a prefix test: the four lines must come first and in this order. The
// flag checks then read the same settings straight from HiddenStart.
void CheckMergedHiddenStart()
{
    const std::string out = RunAll(Quoted(Self()) + L" --child-emit");
    Check(out.rfind("out 1\nerr 1\nout 2\nerr 2\n", 0) == 0, "hidden start: one merged pipe, in order", out);
    Check(out.find("show 1 0 ") != std::string::npos, "hidden start: show-window flag with SW_HIDE", out);
    Check(out.find("priority 32\n") != std::string::npos, "hidden start: normal priority class", out);
    const win32::THiddenStart hidden = win32::HiddenStart();
    Check((hidden.CreationFlags & CREATE_NO_WINDOW) && (hidden.CreationFlags & NORMAL_PRIORITY_CLASS)
              && (hidden.CreationFlags & CREATE_UNICODE_ENVIRONMENT),
          "hidden start: creation flags");
}

void CheckOemDecoding()
{
    Check(win32::Decode(850, "\x87\xc6", 2) == L"\u00e7\u00e3", "code page 850: 87 c6 is \"\u00e7\u00e3\"");
    // sizeof counts the array's terminating zero, so sizeof - 1 passes only the line's own bytes.
    const char ipconfig[] = "   Sufixo DNS prim\xa0rio . . . . . . : lan";
    Check(win32::Decode(850, ipconfig, sizeof ipconfig - 1) == L"   Sufixo DNS prim\u00e1rio . . . . . . : lan",
          "code page 850: ipconfig /all gives \"prim\u00e1rio\"");
    Check(win32::Decode(850, "Prim\xa0rio", 8) == L"Prim\u00e1rio", "code page 850: \"Prim\u00e1rio\"");
    // A zero code page is treated as unknown.
    Check(win32::OemCodePage() != 0, "OEM code page known");
}

// Realistic console outputs through the runner's pipe, read in odd pieces,
// put together line by line and decoded in the OEM code page, as the runner
// does for every program other than this one. Run in a pt_BR locale, where
// that code page is 850.
void CheckConsoleOutputs()
{
    // The code page is checked once before the loop; each output is still decoded in whatever page
    // is found, so a wrong locale also shows up as mismatched lines.
    const unsigned codePage = win32::OemCodePage();
    Check(codePage == 850, "pt_BR locale: OEM code page 850", std::to_string(codePage));
    for (size_t index = 0; index < ConsoleOutputs().size(); ++index) {
        const TConsoleOutput &output = ConsoleOutputs()[index];
        TStartError error;
        std::unique_ptr<TProcessTree> tree =
            TProcessTree::Start(Quoted(Self()) + L" --child-cp850 " + std::to_wstring(index), error);
        std::vector<std::wstring> lines;
        std::string pending;
        if (tree) {
            TWatchdog watchdog(*tree);
            // A 5-byte buffer splits lines across reads even when the child's pieces arrive
            // merged.
            char buffer[5];
            for (;;) {
                const std::ptrdiff_t n = tree->Read(buffer, sizeof buffer);
                if (n <= 0)
                    break;
                pending.append(buffer, size_t(n));
                // Each complete line is cut from pending together with its '\n', and a CR just
                // before it is dropped. For example, pending "ab\r\ncd" yields line "ab" and
                // leaves "cd" waiting.
                for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                    const size_t length = end > 0 && pending[end - 1] == '\r' ? end - 1 : end;
                    lines.push_back(win32::Decode(codePage, pending.data(), length));
                }
            }
            // The child is waited for before the watchdog is stopped, so a child that hangs after
            // writing its output is still killed at the limit.
            tree->WaitExit();
            watchdog.Stop();
        }
        // The detail starts as the line count, or the start error; the first line that differs
        // replaces it with its number and text.
        std::string detail = tree ? std::to_string(lines.size()) + " lines" : error.Text;
        // An empty pending means every line ended in '\n'; leftover bytes would be an unfinished
        // last line.
        bool same = tree && pending.empty() && lines.size() == output.Lines.size();
        // The loop stops at the first mismatch, because same turns false.
        for (size_t i = 0; same && i < lines.size(); ++i)
            if (lines[i] != output.Lines[i].Text) {
                same = false;
                detail = "line " + std::to_string(i + 1) + ": " + Utf8(lines[i]);
            }
        Check(same, std::string("code page 850 through the pipe in odd pieces: ") + output.Name, detail);
    }
}

void CheckUtf8Output()
{
    // The program's own lines reach a pipe as the UTF-8 given, whatever the
    // OEM code page: no character is lost on the way to the panel.
    const std::string out = RunAll(Quoted(Self()) + L" --child-utf8");
    Check(out == "resolu\xc3\xa7\xc3\xa3o, conex\xc3\xb5""es\n", "own lines to a pipe: UTF-8 unchanged", out);
}

void CheckExitCodes()
{
    // One status is reused, and each RunAll overwrites it. The expected texts show a small code in
    // decimal and the crash status in hex.
    TExitStatus status;
    RunAll(Quoted(Self()) + L" --child-exit 0", &status);
    Check(status.Success(), "exit code 0 is success");
    RunAll(Quoted(Self()) + L" --child-exit 3", &status);
    Check(!status.Success() && status.Code == 3 && FailureText(status) == "Failed! (exit code 3)", "exit code 3",
          FailureText(status));
    RunAll(Quoted(Self()) + L" --child-crash", &status);
    Check(status.Code == 0xC0000005u && FailureText(status) == "Failed! (exit code 0xC0000005)",
          "crash status read in hex", FailureText(status));
}

void CheckStartFailures()
{
    TStartError error;
    // A bare name that cannot be found must give ERROR_FILE_NOT_FOUND along with the system's
    // message text.
    RunAll(L"quillmar-no-such-program-42 -n 1", nullptr, &error);
    Check(error.Code == ERROR_FILE_NOT_FOUND && !error.Text.empty(), "missing program: system error code and text",
          std::to_string(error.Code) + " " + error.Text);
    // The error is reset so the second check cannot pass on a code left from the first.
    error = {};
    RunAll(L"C:\\no\\such\\folder\\prog.exe", nullptr, &error);
    // For a path through folders that do not exist, either system code is accepted.
    Check(error.Code == ERROR_PATH_NOT_FOUND || error.Code == ERROR_FILE_NOT_FOUND, "missing path",
          std::to_string(error.Code) + " " + error.Text);
}

// Plants copies of this program named cmd.exe, one in a temporary folder and one beside this
// program. Running the temporary copy directly must answer "planted", which proves a planted copy
// would be caught. A bare "cmd" started from that folder as current directory must then print
// "system" and never "planted".
void CheckSystemFolderOnly()
{
    // A program of the same name in the program's own folder (searched
    // first) or in the current folder must not run.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"quillmar-planted";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring self = Self();
    const std::wstring plantedHere = folder + L"\\cmd.exe";
    // find_last_of plus one keeps this program's folder together with its trailing backslash.
    const std::wstring plantedBeside = self.substr(0, self.find_last_of(L'\\') + 1) + L"cmd.exe";
    // CopyFileW with FALSE overwrites a copy left by an earlier run. copied requires both copies
    // to succeed.
    const bool copied = CopyFileW(self.c_str(), plantedHere.c_str(), FALSE) != FALSE
                        && CopyFileW(self.c_str(), plantedBeside.c_str(), FALSE) != FALSE;
    const std::string copy = RunAll(Quoted(plantedHere) + L" /c echo system");
    Check(copied && copy == "planted\n", "a planted cmd.exe answers \"planted\"", copy);
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    SetCurrentDirectoryW(folder.c_str());
    const std::string out = RunAll(L"cmd /c echo system");
    // The current folder is restored before the planted files are deleted, so nothing else runs
    // with it.
    SetCurrentDirectoryW(saved);
    DeleteFileW(plantedHere.c_str());
    DeleteFileW(plantedBeside.c_str());
    RemoveDirectoryW(folder.c_str());
    Check(out.find("system") != std::string::npos && out.find("planted") == std::string::npos,
          "bare name starts from the system folder", out);
}

// Each row is written to its own key under HKEY_CURRENT_USER, and WindowsName reads that key in
// place of the system's. The query always reports 6.2 build 9200, so the expected name can only
// come from the registry values.
void CheckVersionTable()
{
    struct Row
    {
        const char *name;
        std::uint8_t productType;
        // Only -1 skips the DWORD values. int(0x80000000u) is not -1, so that row writes a huge
        // major number and expects the plain "Windows".
        int major;  // < 0: no DWORD values
        const wchar_t *currentVersion;
        const wchar_t *build;
        const char *expected;
    };
    const Row rows[] = {
        {"19045 workstation", VER_NT_WORKSTATION, 10, L"6.3", L"19045", "Windows 10"},
        {"22631 workstation", VER_NT_WORKSTATION, 10, L"6.3", L"22631", "Windows 11"},
        {"14393 domain controller", VER_NT_DOMAIN_CONTROLLER, 10, L"6.3", L"14393", "Windows Server 2016"},
        {"17763 server", VER_NT_SERVER, 10, L"6.3", L"17763", "Windows Server 2019"},
        {"20348 server", VER_NT_SERVER, 10, L"6.3", L"20348", "Windows Server 2022"},
        {"9600 without DWORD values", VER_NT_WORKSTATION, -1, L"6.3", L"9600", "Windows 8.1"},
        {"major 0x80000000", VER_NT_WORKSTATION, int(0x80000000u), L"6.3", L"22631", "Windows"},
    };
    const std::wstring base = L"Software\\QuillmarCheck\\";
    int index = 0;
    for (const Row &row : rows) {
        const std::wstring key = base + std::to_wstring(index++);
        HKEY handle = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr);
        if (row.major != -1) {
            const DWORD major = DWORD(row.major);
            const DWORD minor = 0;
            // 4 is the size of a REG_DWORD value.
            RegSetValueExW(handle, L"CurrentMajorVersionNumber", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&major), 4);
            RegSetValueExW(handle, L"CurrentMinorVersionNumber", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&minor), 4);
        }
        auto setString = [&](const wchar_t *name, const wchar_t *value) {
            // A REG_SZ size counts bytes including the terminating zero: L"6.3" gives (3 + 1) * 2
            // = 8.
            RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value),
                           DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
        };
        setString(L"CurrentVersion", row.currentVersion);
        setString(L"CurrentBuild", row.build);
        setString(L"CurrentBuildNumber", row.build);
        RegCloseKey(handle);
        // What an unmanifested program's query reports: 6.2 build 9200.
        const winver::TOSVersion query =
            win32::VersionFromQuery(6, 2, 9200, row.productType, PROCESSOR_ARCHITECTURE_AMD64, 0);
        const std::string name = win32::WindowsName(query, win32::TRegistryRoot::CurrentUser, key);
        Check(name == row.expected, std::string("version table: ") + row.name + " is " + row.expected, name);
    }
    // A single tree delete removes every row's key once all rows have been checked.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillmarCheck");

    // The live query is only checked loosely: major 6 or more, and a name starting with "Windows".
    const winver::TOSVersion system = win32::QueryVersion();
    const std::string name = win32::WindowsName(system);
    Check(system.Major >= 6 && name.rfind("Windows", 0) == 0, "version query of this system", name);
}

void CheckComputerNames()
{
    // The name the query reads, set the way the system keeps it.
    const wchar_t *key = L"System\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName";
    // Writes the name where the system keeps the active computer name, so ComputerName() reads it
    // back. It returns false if the key cannot be opened or the value cannot be set.
    auto setName = [&](const std::wstring &name) {
        HKEY handle = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr)
            != ERROR_SUCCESS)
            return false;
        const LONG set = RegSetValueExW(handle, L"ComputerName", 0, REG_SZ, reinterpret_cast<const BYTE *>(name.c_str()),
                                        DWORD((name.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
        return set == ERROR_SUCCESS;
    };
    const std::wstring fifteen = L"SUPORTE-SALA-15";
    const std::wstring sixteen = L"SUPORTE-SALA-016";
    const bool set15 = setName(fifteen);
    const auto read15 = win32::ComputerName();
    // "SUPORTE-SALA-15" has 15 characters and must come back whole; the 16-character name must
    // give an empty result instead of a cut-off one.
    Check(set15 && read15 && *read15 == fifteen, "computer name of 15 characters shown whole",
          read15 ? Utf8(*read15) : "none");
    const bool set16 = setName(sixteen);
    const auto read16 = win32::ComputerName();
    Check(set16 && !read16, "computer name of 16 characters does not fit", read16 ? Utf8(*read16) : "none");
    const std::wstring accented = L"SALA-JO\u00c3O-\u00c7";
    const bool setAccented = setName(accented);
    const auto readAccented = win32::ComputerName();
    Check(setAccented && readAccented && *readAccented == accented, "non-ASCII computer name read whole",
          readAccented ? Utf8(*readAccented) : "none");

    const auto user = win32::UserName();
    // A user name counts as valid only when it is non-empty and under 256 characters.
    Check(user && !user->empty() && user->size() < 256, "user name", user ? Utf8(*user) : "none");
    // Wine answers the user name query from WINEUSERNAME.
    wchar_t saved[512] = {};
    // The variable is saved here and restored at the end. It is removed instead when it was unset
    // (length 0) or did not fit the 512-unit buffer.
    const DWORD savedLength = GetEnvironmentVariableW(L"WINEUSERNAME", saved, 512);
    struct TUserCase
    {
        const char *name;
        std::wstring user;
        bool fits;
    };
    // 254 'a' plus one accented letter makes 255 characters, which must fit; 256 characters must
    // give no name.
    const TUserCase users[] = {
        {"non-ASCII user name read whole", L"Jo\u00e3o Concei\u00e7\u00e3o", true},
        {"user name of 255 characters read whole", std::wstring(254, L'a') + L"\u00e9", true},
        {"user name of 256 characters does not fit", std::wstring(256, L'b'), false},
    };
    for (const TUserCase &row : users) {
        SetEnvironmentVariableW(L"WINEUSERNAME", row.user.c_str());
        const auto read = win32::UserName();
        // A case that fits must read back equal; one that does not fit must give an empty
        // optional.
        Check(row.fits ? read && *read == row.user : !read, row.name,
              read ? std::to_string(read->size()) + " characters" : "none");
    }
    SetEnvironmentVariableW(L"WINEUSERNAME", savedLength > 0 && savedLength < 512 ? saved : nullptr);
}

void CheckDebugLine()
{
    // Run as a debugger would: the debug string arrives as an event.
    std::wstring line = Quoted(Self()) + L" --child-debug-line";
    // DEBUG_ONLY_THIS_PROCESS makes this process the child's debugger, so its debug string arrives
    // as an OUTPUT_DEBUG_STRING_EVENT instead of going to any outside viewer.
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION info = {};
    std::string received;
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                       &start, &info)) {
        DEBUG_EVENT event = {};
        bool done = false;
        // The loop ends on the exit event or after 10 s with no event at all.
        while (!done && WaitForDebugEvent(&event, 10000)) {
            if (event.dwDebugEventCode == OUTPUT_DEBUG_STRING_EVENT) {
                const OUTPUT_DEBUG_STRING_INFO &text = event.u.DebugString;
                const size_t units = text.nDebugStringLength;
                if (text.fUnicode) {
                    std::wstring wide(units, L'\0');
                    ReadProcessMemory(info.hProcess, text.lpDebugStringData, wide.data(), units * sizeof(wchar_t),
                                      nullptr);
                    // Converting through c_str() stops at the first zero, so zeros left in the
                    // read buffer do not reach received.
                    received += Utf8(wide.c_str());
                } else {
                    std::string narrow(units, '\0');
                    ReadProcessMemory(info.hProcess, text.lpDebugStringData, narrow.data(), units, nullptr);
                    received += narrow.c_str();
                }
            }
            done = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
            // Every event has to be continued, or the child stays suspended at that event.
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    Check(received == "DEBUG: Executing: ping amazon.com", "debug line", received);
}

void CheckTreeEnds()
{
    // Runs two passes: an explicit Terminate followed by WaitExit, or just releasing the tree
    // object. Both must make the child and the grandchild it started on its own disappear.
    for (const bool byClose : {false, true}) {
        const std::string how = byClose ? " (last handle closed)" : " (tree ended)";
        TStartError error;
        std::unique_ptr<TProcessTree> tree = TProcessTree::Start(Quoted(Self()) + L" --child-grandchild", error);
        if (!tree) {
            Check(false, "ending a runner ends a grandchild" + how, error.Text);
            continue;
        }
        TWatchdog watchdog(*tree);
        std::string out;
        char buffer[64];
        while (out.find('\n') == std::string::npos) {
            const std::ptrdiff_t n = tree->Read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, size_t(n));
        }
        // The watchdog is stopped before the tree is ended, so its own kill cannot be what makes
        // the check pass.
        if (watchdog.Stop())
            out += "<killed at the time limit>";
        const std::uint32_t child = std::uint32_t(tree->Id());
        // strtoul gives 0 when no pid line arrived, and then bothRan is false.
        const std::uint32_t grandchild = std::uint32_t(std::strtoul(out.c_str(), nullptr, 10));
        // Both processes are confirmed alive before the end, so their disappearance afterwards is
        // caused by the end itself.
        const bool bothRan = grandchild != 0 && win32::ProcessExists(child) && win32::ProcessExists(grandchild);
        if (byClose) {
            tree.reset();
        } else {
            tree->Terminate();
            const TExitStatus status = tree->WaitExit();
            // A tree ended on purpose must report exit code 0, not a failure code.
            Check(status.Code == 0, "an ended tree's exit code is 0", std::to_string(status.Code));
        }
        Check(bothRan && WaitUntilGone(child, 5000) && WaitUntilGone(grandchild, 5000),
              "ending a runner ends a grandchild" + how, out);
    }
}

// The program ended as Task Manager ends it (TerminateProcess, no word to
// it), or crashing: the command it runs and that command's own child go
// with it, because the job ends when its last handle closes.
void CheckRunnerEndedFromOutside()
{
    for (const bool crash : {false, true}) {
        // The runner child prints "<its command's id> <that command's child pid>". In the wait
        // pass this process terminates it from outside; in the crash pass it ends by itself.
        const std::string how = crash ? " crashes" : " is ended as Task Manager does";
        TStartError error;
        std::unique_ptr<TProcessTree> runner =
            TProcessTree::Start(Quoted(Self()) + L" --child-runner " + (crash ? L"crash" : L"wait"), error);
        if (!runner) {
            Check(false, "the program" + how + ": its commands go too", error.Text);
            continue;
        }
        TWatchdog watchdog(*runner);
        std::string out;
        char buffer[64];
        while (std::count(out.begin(), out.end(), '\n') < 1) {
            const std::ptrdiff_t n = runner->Read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, size_t(n));
        }
        char *rest = nullptr;
        // rest points just past the first number, so the second strtoul reads the grandchild's
        // pid. Either one being 0 means the line never came.
        const auto command = std::uint32_t(std::strtoul(out.c_str(), &rest, 10));
        const auto commandChild = std::uint32_t(std::strtoul(rest, nullptr, 10));
        const bool ran = command != 0 && commandChild != 0;
        // SYNCHRONIZE is needed for the wait below and PROCESS_TERMINATE for the termination. The
        // runner is opened only when both ids were parsed.
        HANDLE process = ran ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(runner->Id())) : nullptr;
        if (!crash && process)
            TerminateProcess(process, 1);
        const bool runnerGone = process && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
        if (process)
            CloseHandle(process);
        // The runner's command and that command's own child must both vanish, since nothing is
        // left holding their job.
        const bool treeGone = ran && WaitUntilGone(command, 5000) && WaitUntilGone(commandChild, 5000);
        // The watchdog runs through all the waits, so a stuck pass is still killed at the limit
        // and reported in the detail.
        if (watchdog.Stop())
            out += "<killed at the time limit>";
        Check(runnerGone && treeGone, "the program" + how + ": its commands go too", out);
    }
}

// The run folder's lock: while a run lives (another process here) its lock
// cannot be claimed, so its folder is kept; once that run is ended from
// outside, the lock is abandoned and the next start claims it.
void CheckRunFolderLock()
{
    // Claims succeed only when the lock is free, and a successful claim removes the lock file; the
    // GetFileAttributesW checks confirm that it is gone or still there.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"quillmar-run-check";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring lock = folder + L"\\run.lock";
    // A lock file left by an earlier run is deleted first, so the first claim test starts clean.
    DeleteFileW(lock.c_str());

    const int own = win32::TakeRunLock(lock);
    // While this process holds the lock, a claim must fail; after DropRunLock it must succeed and
    // remove the file.
    const bool heldHere = own >= 0 && !win32::ClaimAbandonedRunLock(lock);
    if (own >= 0)
        win32::DropRunLock(own);
    Check(heldHere && win32::ClaimAbandonedRunLock(lock) && GetFileAttributesW(lock.c_str()) == INVALID_FILE_ATTRIBUTES,
          "run lock: held while open, claimed once dropped");

    TStartError error;
    std::unique_ptr<TProcessTree> run =
        TProcessTree::Start(Quoted(Self()) + L" --child-hold-lock " + Quoted(lock), error);
    std::string out;
    if (run) {
        TWatchdog watchdog(*run);
        char buffer[32];
        // Reads until the child's one line arrives, "held\n" or "not held\n". The child keeps the
        // lock after that because it goes on sleeping.
        while (out.find('\n') == std::string::npos) {
            const std::ptrdiff_t n = run->Read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, size_t(n));
        }
        watchdog.Stop();
    }
    const bool keptWhileLive = out == "held\n" && !win32::ClaimAbandonedRunLock(lock)
                               && GetFileAttributesW(lock.c_str()) != INVALID_FILE_ATTRIBUTES;
    Check(keptWhileLive, "run lock: another live run's lock cannot be claimed", run ? out : error.Text);
    // Kill and WaitExit make sure the holder is gone before the claim that must now succeed.
    if (run) {
        run->Kill();
        run->WaitExit();
    }
    Check(run && win32::ClaimAbandonedRunLock(lock) && GetFileAttributesW(lock.c_str()) == INVALID_FILE_ATTRIBUTES,
          "run lock: claimed once its run was killed");
    RemoveDirectoryW(folder.c_str());
}

// Opening something for the user goes through the shell (ShellExecuteW),
// which takes no environment: the program puts the user's values back in
// its own environment the way Qt's qputenv/qunsetenv do (_putenv_s), starts
// the handler, then restores its own. The handler must see the user's
// values, and the program its own again afterwards.
void CheckShellEnvironment()
{
    // GetEnvironmentVariableW returns 0 when the variable is unset, and the needed size when it
    // does not fit. Both cases read as "<unset>".
    auto value = [](const wchar_t *name) {
        wchar_t buffer[64] = {};
        const DWORD length = GetEnvironmentVariableW(name, buffer, 64);
        return length > 0 && length < 64 ? Utf8(buffer) : std::string("<unset>");
    };
    // At start the program set one variable of its own and replaced one of the user's.
    _putenv_s("QUILLMAR_CHECK_OWN", "own");
    _putenv_s("QUILLMAR_CHECK_USER", "replaced");

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring file = std::wstring(temp) + L"quillmar-shell-environment.txt";
    DeleteFileW(file.c_str());
    const std::wstring self = Self();
    const std::wstring parameters = L"--child-environment " + Quoted(file);

    // _putenv_s with an empty value removes the variable, so the handler must see
    // QUILLMAR_CHECK_OWN unset and QUILLMAR_CHECK_USER as "user".
    _putenv_s("QUILLMAR_CHECK_OWN", "");
    _putenv_s("QUILLMAR_CHECK_USER", "user");
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // NOCLOSEPROCESS returns the handler's process handle for the wait, NOASYNC makes the call
    // finish its work before returning, and FLAG_NO_UI keeps error dialogs away.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = self.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    const bool started = ShellExecuteExW(&info) && info.hProcess;
    // The program's own values are put back right after the call returns, before waiting, so the
    // check shows the handler kept the values it was started with.
    _putenv_s("QUILLMAR_CHECK_OWN", "own");
    _putenv_s("QUILLMAR_CHECK_USER", "replaced");
    if (started) {
        WaitForSingleObject(info.hProcess, ChildLimitMs);
        CloseHandle(info.hProcess);
    }

    std::string seen;
    if (FILE *answer = _wfopen(file.c_str(), L"rb")) {
        char buffer[256] = {};
        // At most 255 bytes are read, and assign takes only the count fread returned.
        seen.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, answer));
        std::fclose(answer);
    }
    DeleteFileW(file.c_str());
    Check(started && seen == "QUILLMAR_CHECK_OWN=<unset>\nQUILLMAR_CHECK_USER=user\n",
          "ShellExecuteW starts the handler with the user's environment", started ? seen : "not started");
    Check(value(L"QUILLMAR_CHECK_OWN") == "own" && value(L"QUILLMAR_CHECK_USER") == "replaced",
          "the program's own environment is back after ShellExecuteW",
          value(L"QUILLMAR_CHECK_OWN") + " " + value(L"QUILLMAR_CHECK_USER"));
    // Both test variables are removed so they do not leak into later checks.
    _putenv_s("QUILLMAR_CHECK_OWN", "");
    _putenv_s("QUILLMAR_CHECK_USER", "");
}

// CancelRead() wakes a Read() that waits on a program that writes nothing.
void CheckCancelRead()
{
    TStartError error;
    std::unique_ptr<TProcessTree> tree = TProcessTree::Start(Quoted(Self()) + L" --child-sleep", error);
    if (!tree) {
        Check(false, "CancelRead ends a waiting read", error.Text);
        return;
    }
    TWatchdog watchdog(*tree);
    // result starts at 1, so a reader that never returned cannot pass as -1. It is read only after
    // join, which orders the thread's write before the read.
    std::ptrdiff_t result = 1;
    std::atomic<bool> returned = false;
    std::thread reader([&] {
        char buffer[16];
        result = tree->Read(buffer, sizeof buffer);
        returned = true;
    });
    // After 300 ms with nothing written, the read must still be waiting; otherwise the check would
    // not be testing a wake-up at all.
    Sleep(300);
    const bool waited = !returned;
    const auto cancelled = std::chrono::steady_clock::now();
    tree->CancelRead();
    while (!returned && std::chrono::steady_clock::now() - cancelled < std::chrono::seconds(5))
        Sleep(10);
    const bool woke = returned.load();
    // Killing before join closes the pipe, so a read that CancelRead failed to wake still returns
    // and join cannot hang.
    tree->Kill();
    reader.join();
    watchdog.Stop();
    Check(waited && woke && result == -1, "CancelRead ends a waiting read",
          std::string(waited ? "" : "read did not wait; ") + (woke ? "returned " + std::to_string(result) : "still waiting"));
    char buffer[16];
    // Once cancelled, a read must return -1 at once instead of blocking again.
    Check(tree->Read(buffer, sizeof buffer) == -1, "a read after CancelRead returns at once");
}

void CheckOwnPath()
{
    const std::wstring path = win32::ExecutablePath();
    Check(path.size() > 4 && path.compare(path.size() - 4, 4, L".exe") == 0 && path.find(L'\\') != std::wstring::npos,
          "own path from the module", Utf8(path));
    Check(win32::ProcessExists(GetCurrentProcessId()), "this process exists");
}

// Accepts only hex digits, '.', ':' and '%' (an IPv6 zone suffix). An empty string passes, since
// "none" is a valid answer.
bool NumericOrEmpty(const std::string &address)
{
    for (char c : address)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.' && c != ':' && c != '%')
            return false;
    return true;
}

// The link-quality test's probes: routes and DNS from IP Helper, and echo
// requests that report every request in order, answered or not. Loopback
// only; whether Wine may send echoes depends on the machine, so a lost
// request is accepted and only its reporting is checked.
void CheckLinkProbes()
{
    struct TRouteCase
    {
        const char *name;
        std::vector<win32::TDefaultRoute> routes;
        const char *expected;
    };
    const TRouteCase cases[] = {
        // A docked laptop: DHCP gives both default routes metric 0.
        {"interface metric decides between metric-0 routes",
         {{"192.168.1.1", true, 0, 35, 7}, {"10.0.0.1", true, 0, 25, 3}},
         "10.0.0.1"},
        {"route and interface metric add up",
         {{"192.168.1.1", true, 0, 50, 7}, {"10.0.0.1", true, 10, 25, 3}},
         "10.0.0.1"},
        {"IPv4 before IPv6", {{"fe80::1", false, 0, 5, 9}, {"192.168.1.1", true, 0, 35, 7}}, "192.168.1.1"},
        {"IPv6 alone", {{"fe80::1", false, 0, 5, 9}}, "fe80::1"},
        {"no route", {}, ""},
    };
    for (const TRouteCase &row : cases) {
        const std::optional<win32::TDefaultRoute> route = win32::PreferredRoute(row.routes);
        // No preferred route compares as the empty string.
        const std::string hop = route ? route->NextHop : std::string();
        Check(hop == row.expected, std::string("gateway: ") + row.name, hop);
    }
    const std::vector<std::string> loopback = win32::ResolveAddresses("127.0.0.1");
    Check(loopback == std::vector<std::string>{"127.0.0.1"}, "name look-up of a numeric address",
          loopback.empty() ? "none" : loopback.front());

    const win32::TNetworkPaths paths = win32::NetworkPaths();
    Check(NumericOrEmpty(paths.Gateway) && NumericOrEmpty(paths.DnsServer),
          "routes and DNS servers come as numeric addresses", paths.Gateway + " / " + paths.DnsServer);

    for (const char *address : {"not-an-address", "127.0.0.1", "::1"}) {
        std::vector<int> order;
        bool sane = true;
        // The callback must be called once per request with sequence 1, 2, 3 in order; any
        // round-trip time it is given must lie in [0, 1500) ms.
        const auto rtts = win32::Echoes(address, 3, 20, 1000, [&](int sequence, std::optional<double> rtt) {
            order.push_back(sequence);
            sane = sane && (!rtt || (*rtt >= 0 && *rtt < 1500));
        });
        const bool inOrder = order == std::vector<int>{1, 2, 3} && rtts.size() == 3;
        bool allLost = true;
        for (const auto &rtt : rtts)
            allLost = allLost && !rtt;
        bool allAnswered = true;
        for (const auto &rtt : rtts)
            allAnswered = allAnswered && rtt;
        const bool numeric = std::string(address) != "not-an-address";
        // This machine's own address always answers.
        const bool loopback4 = std::string(address) == "127.0.0.1";
        Check(inOrder && sane && (numeric || allLost) && (!loopback4 || allAnswered),
              std::string("echoes to ") + address + (loopback4 ? " answered, in order" : " reported in order"),
              allLost ? "none answered" : allAnswered ? "answered" : "some answered");
    }

    // DnsQuery_W takes IPv4 servers only: anything else is no query at all
    // (nothing is sent; a real server is never asked here).
    for (const char *server : {"not-an-address", "::1", "127.0.0.1;x"})
        Check(!win32::QueryDns(server, "example.com", 1000), std::string("no DNS query to ") + server);
}

// Run by scripts/windows-check in a network namespace where `address` is
// routed to nowhere: every echo waits its time limit out and is reported
// lost, in order, while loopback still answers.
int CheckEchoTimeout(const std::string &address)
{
    constexpr int TimeoutMs = 700;
    // Wine sends echoes from its device process; one started outside the
    // namespace would send them out of this machine. Nothing is sent then.
    const win32::TNetworkPaths paths = win32::NetworkPaths();
    // If the namespace has a default route, this check fails and the function returns before
    // anything is sent.
    Check(!paths.HasDefaultRoute, "echoes sent from inside the namespace (no default route there)", paths.Gateway);
    if (paths.HasDefaultRoute) {
        // main returns this function's result directly, so the summary line is printed here.
        std::printf("%d passed, %d failed\n", g_passed, g_failed);
        return 1;
    }
    std::vector<int> order;
    const auto started = std::chrono::steady_clock::now();
    const auto rtts = win32::Echoes(address, 2, 20, TimeoutMs, [&](int sequence, std::optional<double>) {
        order.push_back(sequence);
    });
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    bool allLost = rtts.size() == 2;
    for (const auto &rtt : rtts)
        allLost = allLost && !rtt;
    // Two requests with a 700 ms limit each must take at least 2 * 700 = 1400 ms in all, and both
    // must be reported lost, in order 1, 2.
    Check(allLost && order == std::vector<int>{1, 2} && waited >= 2 * TimeoutMs,
          "echoes to " + address + " time out, reported lost in order",
          std::to_string(waited) + " ms" + (allLost ? "" : ", some answered"));
    // A single loopback echo must still be answered while the other route stays silent.
    const auto loopback = win32::Echoes("127.0.0.1", 1, 0, 1000, [](int, std::optional<double>) {});
    Check(loopback.size() == 1 && loopback.front(), "echo to 127.0.0.1 answered beside the silent route");
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}

// The program's resource script, compiled and linked into `file`.
void CheckResources(const std::wstring &file)
{
    DWORD ignored = 0;
    // A size of 0 means the file has no version resource; then read stays false and no version
    // text is formatted.
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    std::string data(size, '\0');
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT fixedSize = 0;
    const bool read = size > 0 && GetFileVersionInfoW(file.c_str(), 0, size, data.data())
                      && VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &fixedSize) && fixed;
    char version[64] = {};
    // Formats "a.b.c.d" from the high and low words of the MS and LS halves. Multiplying by 1ul
    // turns each into unsigned long to match %lu.
    if (read)
        std::snprintf(version, sizeof version, "%lu.%lu.%lu.%lu", HIWORD(fixed->dwFileVersionMS) * 1ul,
                      LOWORD(fixed->dwFileVersionMS) * 1ul, HIWORD(fixed->dwFileVersionLS) * 1ul,
                      LOWORD(fixed->dwFileVersionLS) * 1ul);
    // The product version must equal the file version, and the file version must match the build's
    // QUILLMAR_VERSION_TEXT.
    Check(read && std::string(version) == QUILLMAR_VERSION_TEXT && fixed->dwProductVersionMS == fixed->dwFileVersionMS
              && fixed->dwProductVersionLS == fixed->dwFileVersionLS,
          std::string("resources: file and product version ") + QUILLMAR_VERSION_TEXT, version);
    wchar_t *text = nullptr;
    UINT length = 0;
    // The string block key is the language followed by the code page, in hex; 0416 is the 0x0416
    // language the resource checks below look for.
    const bool named = read && VerQueryValueW(data.data(), L"\\StringFileInfo\\041604b0\\ProductVersion",
                                              reinterpret_cast<void **>(&text), &length);
    Check(named && Utf8(text) == QUILLMAR_VERSION_TEXT, "resources: ProductVersion text", named ? Utf8(text) : "none");

    // The file is loaded as a data file and image resource only, so its resources can be searched
    // without running any of its code.
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    const WORD brazilian = MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN);
    // Resource type 16 is RT_VERSION and type 24 is RT_MANIFEST. Both must be found as ID 1 in the
    // Brazilian Portuguese language.
    Check(module && FindResourceExW(module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), brazilian),
          "resources: version block in the language 0x0416 it declares");
    Check(module && FindResourceExW(module, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), brazilian),
          "resources: manifest embedded as resource 1 of type 24");
    if (module)
        FreeLibrary(module);
}

} // namespace

int main(int argc, char **argv)
{
    // Checked first so that a copy named cmd.exe answers "planted" to any command line, including
    // "/c echo system".
    if (PlantedAsCmd()) {
        _setmode(_fileno(stdout), _O_BINARY);
        std::fputs("planted\n", stdout);
        return 0;
    }
    // Child modes come before any mode setting here, because Child sets binary mode on its own
    // streams.
    if (argc > 1 && !std::strncmp(argv[1], "--child-", 8))
        return Child(argv[1], argc, argv);
    _setmode(_fileno(stdout), _O_BINARY);
    // The echo timeout is a separate run with its own summary, reached only with an address
    // argument.
    if (argc > 2 && !std::strcmp(argv[1], "--echo-timeout"))
        return CheckEchoTimeout(argv[2]);
    // Checks run in a fixed order, and each reports through Check whether or not earlier ones
    // failed.
    CheckOwnPath();
    CheckMergedHiddenStart();
    CheckOemDecoding();
    CheckConsoleOutputs();
    CheckUtf8Output();
    CheckExitCodes();
    CheckStartFailures();
    CheckSystemFolderOnly();
    CheckVersionTable();
    CheckComputerNames();
    CheckDebugLine();
    CheckTreeEnds();
    CheckRunnerEndedFromOutside();
    CheckCancelRead();
    CheckRunFolderLock();
    CheckShellEnvironment();
    CheckLinkProbes();
    // Any other first argument is taken as the file whose resources to check. It is widened byte
    // by byte, so only ASCII paths work.
    if (argc > 1) {
        const std::string file = argv[1];
        CheckResources(std::wstring(file.begin(), file.end()));
    }
    // The last output line is the summary, and the exit code is 1 when any check failed.
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
