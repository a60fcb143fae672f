#pragma once

// One started command and every process it starts in turn, with standard
// types only (no Qt, no system headers), so the Windows side builds and runs
// on its own under mingw-w64 and Wine.
//
// Linux: the command leads a process group of its own and gets SIGKILL when
// the program dies; ending it signals the whole group. Windows: the command
// runs in a Job object that is ended as a whole and that the system ends when
// its last handle closes (a crash, an end from Task Manager).
//
// Output: standard output and standard error are one pipe, read until every
// writer has closed it. Standard input is a pipe that stays open and is
// never written.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TExitStatus
{
    // Linux: ended by a signal (Signal holds its number).
    bool Signalled = false;
    int Signal = 0;
    // The exit code; on Windows a crash is a status at or above 0x80000000.
    std::uint32_t Code = 0;

    bool Success() const { return !Signalled && Code == 0; }
};

// "Failed! (exit code N)", "Failed! (signal N)", or for a Windows status at or
// above 0x80000000 "Failed! (exit code 0xC0000005)".
std::string FailureText(const TExitStatus &status);

// Why a command could not start: the system's error code and its text.
struct TStartError
{
    int Code = 0;
    std::string Text; // UTF-8
};

class TProcessTree
{
public:
    ~TProcessTree();
    TProcessTree(const TProcessTree &) = delete;
    TProcessTree &operator=(const TProcessTree &) = delete;

    // Each system defines one of these two.
    // Windows: the whole command line, as CreateProcess takes it. A bare
    // program name (no folder) is started from the system folder, never from
    // the program's or the current folder; the line itself is passed unchanged.
    static std::unique_ptr<TProcessTree> Start(const std::wstring &commandLine, TStartError &error);
    // Linux: the program (found through PATH when it names no folder) and its
    // arguments, argv[0] included. Nothing is created when the program cannot
    // be found.
    static std::unique_ptr<TProcessTree> Start(const std::vector<std::string> &argv, TStartError &error);

    std::int64_t Id() const;

    // Blocks until output arrives. Returns the count of bytes read, 0 once
    // every writer has closed the pipe, -1 when CancelRead() was called.
    std::ptrdiff_t Read(char *buffer, std::size_t size);
    // Makes a Read() that blocks (or the next one) return -1. Any thread.
    void CancelRead();

    // Blocks until the started process has exited. On Linux it stays a
    // zombie, so its process group cannot be reused, until Reap().
    TExitStatus WaitExit();
    // Releases what is left of the started process once WaitExit() returned.
    void Reap();

    // Asks the whole tree to end (SIGTERM to the group on Linux; on Windows
    // the job's processes end at once, with exit code 0).
    void Terminate();
    // Ends the whole tree without asking (SIGKILL to the group).
    void Kill();

private:
    TProcessTree() = default;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
