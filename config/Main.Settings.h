#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TRunFolder;

// A helper program of the program's: the path in the environment variable
// when set, else beside the program, else where an installation keeps
// helpers (<prefix>/libexec/quillmar). The name without ".exe".
QString HelperProgramPath(const char *variable, const QString &name);

// The browser engine object: checks the engine's files, recognises a start as
// the engine's own sub-process, and sets the engine's switches before the UI
// toolkit starts. The program itself never loads the engine: its measuring
// process (`quillmar-engine`) does, and installs there what needs the
// engine's library (the sub-process body, the version check).
class TGlobalCEFApp
{
public:
    using SubProcessEntry = std::function<int(int argc, const char **argv)>;
    using ErrorBox = std::function<void(const QString &text)>;
    struct TEngineVersion
    {
        QString Runtime;  // the engine library's version
        QString Chromium; // the Chromium it is made of
        QString Built;    // the version the engine's side was built against
    };
    using VersionProvider = std::function<TEngineVersion()>;

    TGlobalCEFApp();
    ~TGlobalCEFApp();
    TGlobalCEFApp(const TGlobalCEFApp &) = delete;
    TGlobalCEFApp &operator=(const TGlobalCEFApp &) = delete;

    // The engine's sub-process switch ("--type=renderer"): "--type=" and a
    // word of lower-case letters, digits and hyphens. Only a first argument
    // of this form makes a start the engine's.
    static bool IsEngineSwitch(const char *arg);

    // The process's command line, given by the program entry before anything else.
    static void SetProcessArguments(int argc, char **argv);

    // False when this process was a sub-process of the engine (its work has
    // run inside the call) or when the engine cannot be used (an error box has
    // named what is missing). True for an ordinary start: the switches are set.
    bool StartMainProcess();

    // Exit code of the sub-process work, when StartMainProcess() ran it.
    int SubProcessExitCode() const { return FSubProcessExitCode; }
    bool RanSubProcess() const { return FRanSubProcess; }
    // Empty when the engine's files are present and of the version built against.
    QString CheckEngineFiles() const;
    bool SandboxEnabled() const { return FSandboxEnabled; }
    // The run's own temporary folder (removed when the program ends); empty
    // before the switches are set or when it could not be made.
    QString RunFolder() const;

    // The measuring process: the body of the engine's sub-processes and the
    // engine library's version, which only a process that links it knows.
    void SetSubProcessEntry(SubProcessEntry entry) { FSubProcessEntry = std::move(entry); }
    void SetVersionProvider(VersionProvider provider) { FVersionProvider = std::move(provider); }
    // The measuring process runs in the program's run folder: it makes none.
    void SetMeasuringProcess(bool measuring) { FMeasuringProcess = measuring; }
    void SetErrorBox(ErrorBox box) { FErrorBox = std::move(box); }
    // Seam for tests.
    void SetExpectedEngineVersion(const QString &version) { FExpectedVersion = version; }

    // The measuring executable: QUILLMAR_ENGINE_PATH when set, else beside
    // the program, else where an installation keeps helpers
    // (<prefix>/libexec/quillmar).
    static QString EnginePath();

    // Chromium switches the program runs the engine with, given the switches
    // the user already set for it.
    static QStringList EngineSwitches(bool sandbox, const QStringList &userSwitches = {});

private:
    void ShowError(const QString &text) const;
    void ConfigureEngine();

    SubProcessEntry FSubProcessEntry;
    VersionProvider FVersionProvider;
    bool FMeasuringProcess = false;
    ErrorBox FErrorBox;
    QString FExpectedVersion;
    int FSubProcessExitCode = 0;
    bool FRanSubProcess = false;
    bool FSandboxEnabled = true;
    std::unique_ptr<TRunFolder> FRunCache;
};

extern TGlobalCEFApp *GlobalCEFApp;

void CreateGlobalCEFApp();
void DestroyGlobalCEFApp();
