#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TRunFolder;

// The browser engine object: checks the engine's files, recognises a start as
// the engine's own sub-process, and sets the engine's switches before the UI
// toolkit starts.
class TGlobalCEFApp
{
public:
    using SubProcessEntry = std::function<int(int argc, const char **argv)>;
    using ErrorBox = std::function<void(const QString &text)>;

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

    // Seams for tests.
    void SetSubProcessEntry(SubProcessEntry entry) { FSubProcessEntry = std::move(entry); }
    void SetErrorBox(ErrorBox box) { FErrorBox = std::move(box); }
    void SetExpectedEngineVersion(const QString &version) { FExpectedVersion = version; }

    // Chromium switches the program runs the engine with, given the switches
    // the user already set for it.
    static QStringList EngineSwitches(bool sandbox, const QStringList &userSwitches = {});

private:
    void ShowError(const QString &text) const;
    void ConfigureEngine();

    SubProcessEntry FSubProcessEntry;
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
