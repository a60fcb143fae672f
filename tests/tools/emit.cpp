// A stand-in command for tests: writes the bytes it is told to, sleeps, and
// exits with a given code. Arguments run in order:
//   --hex HEX         write the bytes given as hex digits to standard output
//   --text TEXT       write TEXT to standard output
//   --line TEXT       write TEXT and a line feed to standard output
//   --err-line TEXT   write TEXT and a line feed to standard error
//   --sleep-ms N      sleep N milliseconds
//   --flood N         write N numbered lines of 60 bytes each (line feed included)
//   --run N           write N letters (a to z over and over), no line feed
//   --repeat-line T   write T and a line feed over and over, never ending
//   --scripts N       write N numbered lines of valid UTF-8, each with words
//                     of twelve scripts
//   --random N        write N pseudo-random bytes (the same on every run)
//   --probe-stdin MS  write "stdin: open pipe" when standard input is a pipe
//                     that gives neither data nor end of file within MS ms,
//                     else "stdin: <what it is>"
//   --ignore-term 1   ignore SIGTERM from here on (POSIX)
//   --raise SIG       end by signal SIG (POSIX; elsewhere exit code 128+SIG)
//   --exit N          exit with code N (default 0) once everything has run
//   --record-open F   stand in for the desktop's opener: write the address
//                     (the next argument) and then the environment, one
//                     NAME=VALUE a line, to the file F, and end
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define environ _environ
#else
extern char **environ;
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#endif

namespace {

void Write(FILE *stream, const std::string &bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string FromHex(const char *hex)
{
    std::string out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        out.push_back(char(hi * 16 + lo));
    }
    return out;
}

void Flood(long count)
{
    static const char filler[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string block;
    block.reserve(64 * 1024);
    char head[32];
    for (long i = 1; i <= count; ++i) {
        const int n = std::snprintf(head, sizeof head, "flood %08ld ", i);
        block.append(head, size_t(n));
        block.append(filler, size_t(59 - n));
        block.push_back('\n');
        if (block.size() >= 60 * 1000) {
            Write(stdout, block);
            block.clear();
        }
    }
    Write(stdout, block);
}

void Run(long count)
{
    std::string block;
    for (long i = 0; i < count; ++i) {
        block.push_back(char('a' + i % 26));
        if (block.size() >= 64 * 1024) {
            Write(stdout, block);
            block.clear();
        }
    }
    Write(stdout, block);
}

void Scripts(long count)
{
    // Latin, Greek, Cyrillic, Armenian, Hebrew, Arabic, Devanagari, Thai,
    // Georgian, Hangul, Han and Kana.
    static const char *const words[] = {
        "conexão",   "σύνδεση", "соединение", "կապ",   "חיבור", "اتصال",
        "संपर्क",     "เชื่อมต่อ", "კავშირი",    "연결", "连接",   "せつぞく",
    };
    std::string block;
    char head[32];
    for (long i = 1; i <= count; ++i) {
        block.append(head, size_t(std::snprintf(head, sizeof head, "%08ld", i)));
        for (size_t w = 0; w < sizeof words / sizeof *words; ++w) {
            block.push_back(' ');
            block.append(words[(w + size_t(i)) % (sizeof words / sizeof *words)]);
        }
        block.push_back('\n');
        if (block.size() >= 60 * 1000) {
            Write(stdout, block);
            block.clear();
        }
    }
    Write(stdout, block);
}

void Random(long count)
{
    // xorshift64: noise like /dev/urandom's, the same on every run.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::string block;
    for (long i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        block.push_back(char(state >> 56));
        if (block.size() >= 64 * 1024) {
            Write(stdout, block);
            block.clear();
        }
    }
    Write(stdout, block);
}

[[noreturn]] void RepeatLine(const std::string &line)
{
    std::string block;
    while (block.size() < 16 * 1024)
        block += line + "\n";
    for (;;)
        Write(stdout, block);
}

std::string ProbeStdin(int waitMs)
{
#ifdef _WIN32
    (void)waitMs;
    return "stdin: unknown";
#else
    struct stat st = {};
    if (fstat(0, &st) != 0)
        return "stdin: closed";
    if (!S_ISFIFO(st.st_mode))
        return "stdin: not a pipe";
    pollfd p = {0, POLLIN, 0};
    const int ready = poll(&p, 1, waitMs);
    if (ready == 0)
        return "stdin: open pipe";
    return (p.revents & POLLHUP) ? "stdin: pipe at end" : "stdin: pipe with data";
#endif
}

// Written beside the file and renamed, so a reader never sees half of it.
int RecordOpen(const char *file, const char *address)
{
    const std::string partial = std::string(file) + ".partial";
#ifdef _WIN32
    FILE *out = nullptr;
    if (fopen_s(&out, partial.c_str(), "wb") != 0)
        out = nullptr;
#else
    FILE *out = std::fopen(partial.c_str(), "wb");
#endif
    if (!out)
        return 1;
    Write(out, std::string(address ? address : "") + "\n");
    for (char **variable = environ; *variable; ++variable)
        Write(out, std::string(*variable) + "\n");
    std::fclose(out);
    return std::rename(partial.c_str(), file) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    // The bytes as given: no LF turned into CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    int exitCode = 0;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            std::fprintf(stderr, "emit: %s needs a value\n", arg);
            return 64;
        }
        ++i;
        if (!std::strcmp(arg, "--hex"))
            Write(stdout, FromHex(value));
        else if (!std::strcmp(arg, "--text"))
            Write(stdout, value);
        else if (!std::strcmp(arg, "--line"))
            Write(stdout, std::string(value) + "\n");
        else if (!std::strcmp(arg, "--err-line"))
            Write(stderr, std::string(value) + "\n");
        else if (!std::strcmp(arg, "--sleep-ms"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(value)));
        else if (!std::strcmp(arg, "--flood"))
            Flood(std::atol(value));
        else if (!std::strcmp(arg, "--run"))
            Run(std::atol(value));
        else if (!std::strcmp(arg, "--scripts"))
            Scripts(std::atol(value));
        else if (!std::strcmp(arg, "--random"))
            Random(std::atol(value));
        else if (!std::strcmp(arg, "--repeat-line"))
            RepeatLine(value);
        else if (!std::strcmp(arg, "--probe-stdin"))
            Write(stdout, ProbeStdin(std::atoi(value)) + "\n");
        else if (!std::strcmp(arg, "--ignore-term")) {
#ifndef _WIN32
            std::signal(SIGTERM, SIG_IGN);
#endif
        } else if (!std::strcmp(arg, "--raise")) {
            std::fflush(nullptr);
#ifndef _WIN32
            std::signal(std::atoi(value), SIG_DFL);
            std::raise(std::atoi(value));
#endif
            return 128 + std::atoi(value);
        } else if (!std::strcmp(arg, "--record-open"))
            return RecordOpen(value, i + 1 < argc ? argv[i + 1] : nullptr);
        else if (!std::strcmp(arg, "--exit"))
            exitCode = std::atoi(value);
        else {
            std::fprintf(stderr, "emit: unknown argument %s\n", arg);
            return 64;
        }
    }
    return exitCode;
}
