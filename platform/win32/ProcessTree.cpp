#include "platform/ProcessTree.h"

#include "platform/win32/Win32.h"
#include "platform/win32/Windows.h"

#include <atomic>
#include <vector>

struct TProcessTree::TImpl
{
    HANDLE Process = nullptr;
    HANDLE Job = nullptr;
    HANDLE Output = nullptr; // read end of the merged output pipe
    HANDLE Input = nullptr;  // write end of standard input, held open
    DWORD Pid = 0;
    std::atomic<bool> Cancelled{false};
};

namespace {

void CloseHandleOf(HANDLE &handle)
{
    if (handle && handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    handle = nullptr;
}

TStartError ErrorFrom(DWORD code)
{
    return TStartError{int(code), win32::ErrorText(code)};
}

// The program named by the command line's first token, as CreateProcess
// would read it.
std::wstring FirstToken(const std::wstring &line)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t'))
        ++i;
    if (i < line.size() && line[i] == L'"') {
        const size_t end = line.find(L'"', i + 1);
        return line.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
    }
    const size_t end = line.find_first_of(L" \t", i);
    return line.substr(i, end == std::wstring::npos ? std::wstring::npos : end - i);
}

// A bare name runs from the system folder only: never one planted in the
// program's folder or the current folder of a program that runs elevated.
// Empty (with `error`) when there is no such program.
std::wstring ApplicationFor(const std::wstring &line, DWORD &error, bool &explicitPath)
{
    const std::wstring token = FirstToken(line);
    error = 0;
    explicitPath = false;
    if (token.empty()) {
        error = ERROR_FILE_NOT_FOUND;
        return {};
    }
    if (token.find_first_of(L"\\/:") != std::wstring::npos) {
        // A path of its own: CreateProcess reads it from the line as given.
        explicitPath = true;
        return token;
    }
    std::wstring path = win32::SystemDirectory();
    if (path.empty()) {
        error = GetLastError();
        return {};
    }
    path += L'\\';
    path += token;
    const size_t dot = token.rfind(L'.');
    if (dot == std::wstring::npos)
        path += L".exe";
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = ERROR_FILE_NOT_FOUND;
        return {};
    }
    return path;
}

} // namespace

TProcessTree::~TProcessTree()
{
    if (!FImpl)
        return;
    CloseHandleOf(FImpl->Output);
    CloseHandleOf(FImpl->Input);
    CloseHandleOf(FImpl->Process);
    // Kill-on-close: whatever of the tree is left ends here.
    CloseHandleOf(FImpl->Job);
}

std::unique_ptr<TProcessTree> TProcessTree::Start(const std::wstring &commandLine, TStartError &error)
{
    DWORD code = 0;
    bool explicitPath = false;
    const std::wstring application = ApplicationFor(commandLine, code, explicitPath);
    if (application.empty()) {
        error = ErrorFrom(code);
        return nullptr;
    }

    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr, job = nullptr;
    auto fail = [&](DWORD reason) {
        CloseHandleOf(outRead);
        CloseHandleOf(outWrite);
        CloseHandleOf(inRead);
        CloseHandleOf(inWrite);
        CloseHandleOf(job);
        error = ErrorFrom(reason);
        return nullptr;
    };
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&inRead, &inWrite, &inherit, 0))
        return fail(GetLastError());
    // The program's ends stay with the program.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

    job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return fail(GetLastError());
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return fail(GetLastError());

    const win32::THiddenStart hidden = win32::HiddenStart();
    STARTUPINFOEXW start = {};
    start.StartupInfo.cb = sizeof start;
    start.StartupInfo.dwFlags = hidden.StartupFlags;
    start.StartupInfo.wShowWindow = hidden.ShowWindow;
    start.StartupInfo.hStdInput = inRead;
    start.StartupInfo.hStdOutput = outWrite;
    start.StartupInfo.hStdError = outWrite;
    DWORD flags = hidden.CreationFlags | CREATE_SUSPENDED;

    // Only the two pipe ends are inherited, not whatever else happens to be
    // inheritable in the program at that moment.
    HANDLE inherited[] = {inRead, outWrite};
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> listBuffer(listSize);
    auto *list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBuffer.data());
    bool haveList = listSize > 0 && InitializeProcThreadAttributeList(list, 1, 0, &listSize);
    if (haveList) {
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                      nullptr, nullptr)) {
            start.lpAttributeList = list;
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
    }

    // CreateProcessW may write into the command line.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    PROCESS_INFORMATION info = {};
    const BOOL created = CreateProcessW(explicitPath ? nullptr : application.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                        nullptr, &start.StartupInfo, &info);
    const DWORD createError = GetLastError();
    if (haveList)
        DeleteProcThreadAttributeList(list);
    if (!created)
        return fail(createError);
    // Started suspended, so not one instruction of it runs outside the job.
    if (!AssignProcessToJobObject(job, info.hProcess)) {
        const DWORD assignError = GetLastError();
        TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return fail(assignError);
    }
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    CloseHandleOf(outWrite);
    CloseHandleOf(inRead);

    std::unique_ptr<TProcessTree> tree(new TProcessTree);
    tree->FImpl = std::make_unique<TImpl>();
    tree->FImpl->Process = info.hProcess;
    tree->FImpl->Pid = info.dwProcessId;
    tree->FImpl->Job = job;
    tree->FImpl->Output = outRead;
    tree->FImpl->Input = inWrite;
    return tree;
}

std::int64_t TProcessTree::Id() const
{
    return FImpl->Pid;
}

std::ptrdiff_t TProcessTree::Read(char *buffer, std::size_t size)
{
    for (;;) {
        if (FImpl->Cancelled)
            return -1;
        DWORD read = 0;
        if (ReadFile(FImpl->Output, buffer, DWORD(size), &read, nullptr)) {
            if (read > 0)
                return std::ptrdiff_t(read);
            continue;
        }
        if (FImpl->Cancelled)
            return -1;
        // ERROR_BROKEN_PIPE: every writer has closed the pipe.
        return 0;
    }
}

void TProcessTree::CancelRead()
{
    FImpl->Cancelled = true;
    CancelIoEx(FImpl->Output, nullptr);
}

TExitStatus TProcessTree::WaitExit()
{
    TExitStatus status;
    WaitForSingleObject(FImpl->Process, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(FImpl->Process, &code))
        status.Code = code;
    return status;
}

void TProcessTree::Reap()
{
}

void TProcessTree::Terminate()
{
    // Console programs without a console have no gentler way to be asked.
    TerminateJobObject(FImpl->Job, 0);
}

void TProcessTree::Kill()
{
    TerminateJobObject(FImpl->Job, 0);
}
