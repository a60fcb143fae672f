#include "config/Main.Settings.h"

#include "platform/OwnEnvironment.h"
#include "platform/RunFolder.h"
#ifdef Q_OS_WIN
#include "platform/win32/Win32.h"
#endif

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QFile>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

TGlobalCEFApp *GlobalCEFApp = nullptr;

namespace {
std::vector<char *> g_argv;

QString OwnExecutablePath()
{
#ifdef Q_OS_WIN
    // Not argv[0]: started through PATH that names no folder. Wide, so a
    // path outside the ANSI code page works.
    const std::wstring module = win32::ExecutablePath();
    if (!module.empty())
        return QDir::fromNativeSeparators(QString::fromStdWString(module));
#endif
#ifdef Q_OS_LINUX
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return self;
#endif
    if (!g_argv.empty() && g_argv[0])
        return QFileInfo(QString::fromLocal8Bit(g_argv[0])).absoluteFilePath();
    return {};
}

QString DirFromEnvOr(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? fallback : value;
}

// An engine file looked for where the engine itself looks (the place its
// variable names when set, else each of its own in turn): nothing when one of
// `places` has it, else the places looked at.
QString MissingEngineFile(const QStringList &places)
{
    QStringList looked;
    for (const QString &place : places) {
        if (QFileInfo(place).isReadable())
            return {};
        looked.append(QDir::toNativeSeparators(place));
    }
    return looked.join(QStringLiteral(" / "));
}

QStringList ChromiumFlags()
{
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QtMessageHandler g_nextMessageHandler = nullptr;

// Complaints of Qt's that would be all a normal run prints, each about a
// choice made on purpose: the engine's sub-process runs without an
// application object, yet the engine's path look-ups ask for the program's
// folder; and with no GL in the program's process the engine's shared GL
// context cannot be made (the engine draws without GPU and needs none).
bool ExpectedComplaint(const QString &message)
{
    if (message.startsWith(QLatin1String("QCoreApplication::applicationDirPath:")))
        return true;
    if (qgetenv("QT_XCB_GL_INTEGRATION") != "none")
        return false;
    return message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")) ||
           message.startsWith(QLatin1String("No suitable graphics backend found"));
}

void EngineMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (ExpectedComplaint(message))
        return;
    if (g_nextMessageHandler)
        g_nextMessageHandler(type, context, message);
}

void AppendChromiumFlags(const QStringList &flags)
{
    QStringList all = ChromiumFlags();
    for (const QString &flag : flags) {
        if (!all.contains(flag))
            all.append(flag);
    }
    OwnEnvironment::Set("QTWEBENGINE_CHROMIUM_FLAGS", all.join(QLatin1Char(' ')).toLocal8Bit());
}
} // namespace

TGlobalCEFApp::TGlobalCEFApp() = default;

TGlobalCEFApp::~TGlobalCEFApp() = default;

void TGlobalCEFApp::SetProcessArguments(int argc, char **argv)
{
    g_argv.assign(argv, argv + argc);
}

QStringList TGlobalCEFApp::EngineSwitches(bool sandbox, const QStringList &userSwitches)
{
    // A page that is never shown is treated as backgrounded and its timers
    // are throttled; the measurement must run at full speed.
    QStringList flags{QStringLiteral("--disable-background-timer-throttling"),
                      QStringLiteral("--disable-renderer-backgrounding"),
                      QStringLiteral("--disable-backgrounding-occluded-windows"),
                      QStringLiteral("--disable-logging"),
                      QStringLiteral("--disable-background-networking"),
                      QStringLiteral("--disable-component-update"),
                      // The page needs no sound: the engine never opens the
                      // sound system (which leaves its folders behind).
                      QStringLiteral("--disable-audio-output")};
    if (!sandbox) {
        // Without the sandbox the zygotes only make starting a renderer
        // quicker, and the page starts one renderer per run; they would
        // stay for the whole run (two processes, about 35 MB) after the
        // measurement has ended.
        flags.append(QStringLiteral("--no-sandbox"));
        flags.append(QStringLiteral("--no-zygote"));
    }
    // The page is never shown: without a GPU the engine starts no GL of its
    // own. A GPU or GL switch the user gave decides instead.
    const bool userChoseGpu = std::any_of(userSwitches.begin(), userSwitches.end(), [](const QString &flag) {
        return flag.contains(QLatin1String("gpu")) || flag.startsWith(QLatin1String("--use-gl"))
               || flag.startsWith(QLatin1String("--use-angle"));
    });
    if (!userChoseGpu)
        flags.append(QStringLiteral("--disable-gpu"));
    return flags;
}

QString TGlobalCEFApp::CheckEngineFiles() const
{
    QStringList missing;
    const QString ownFolder = QFileInfo(OwnExecutablePath()).absolutePath();
    const QString data = QLibraryInfo::path(QLibraryInfo::DataPath);
    const QString variable = qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH");
    for (const char *name : {"qtwebengine_resources.pak", "qtwebengine_resources_100p.pak",
                             "qtwebengine_resources_200p.pak"}) {
        const QString file = QLatin1Char('/') + QLatin1String(name);
        const QString lost = MissingEngineFile(
            variable.isEmpty() ? QStringList{data + QStringLiteral("/resources") + file, data + file, ownFolder + file}
                               : QStringList{variable + file});
        if (!lost.isEmpty())
            missing.append(lost);
    }
    const QString locales = DirFromEnvOr("QTWEBENGINE_LOCALES_PATH",
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                             + QStringLiteral("/qtwebengine_locales"));
    const QString locale = QDir(locales).filePath(QStringLiteral("en-US.pak"));
    if (!QFileInfo(locale).isReadable())
        missing.append(QDir::toNativeSeparators(locale));
#ifdef Q_OS_WIN
    // On Windows the engine starts its own helper executable: in a build
    // tree Qt's, in an installed copy the one beside the program.
    const QString helper = QStringLiteral("/QtWebEngineProcess.exe");
    const QString helperVariable = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    const QString lostHelper = MissingEngineFile(
        helperVariable.isEmpty() ? QStringList{QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + helper,
                                               QLibraryInfo::path(QLibraryInfo::BinariesPath) + helper,
                                               ownFolder + helper}
                                 : QStringList{helperVariable});
    if (!lostHelper.isEmpty())
        missing.append(lostHelper);
#endif
    // The measuring process, which alone loads the engine (and on Linux is
    // its sub-process too).
    if (!FMeasuringProcess) {
        const QString engine = EnginePath();
        if (!QFileInfo(engine).isFile() || !QFileInfo(engine).isExecutable())
            missing.append(QDir::toNativeSeparators(engine));
    }
    QStringList problems;
    if (!missing.isEmpty())
        problems.append(QStringLiteral("Missing or unreadable engine files:\n%1").arg(missing.join(QLatin1Char('\n'))));
    if (FVersionProvider) {
        const TEngineVersion version = FVersionProvider();
        const QString expected = FExpectedVersion.isEmpty() ? version.Built : FExpectedVersion;
        if (version.Runtime != expected) {
            problems.append(QStringLiteral("The browser engine is version %1 (Chromium %2); this program was built "
                                           "for version %3.")
                                .arg(version.Runtime, version.Chromium, expected));
        }
    }
    return problems.join(QStringLiteral("\n\n"));
}

void TGlobalCEFApp::ShowError(const QString &text) const
{
    std::fprintf(stderr, "Quillmar: %s\n", text.toLocal8Bit().constData());
    if (FErrorBox) {
        FErrorBox(text);
        return;
    }
    // The engine's own box, shown before (and without) the program's
    // application object; with no display there is only the line above.
    int argc = 1;
    char name[] = "quillmar";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal"))
        return;
    QMessageBox::critical(nullptr, QStringLiteral("Quillmar"), text);
}

void TGlobalCEFApp::ConfigureEngine()
{
#ifdef Q_OS_UNIX
    // Chromium cannot sandbox a process running as root.
    FSandboxEnabled = ::geteuid() != 0;
#endif
#ifndef Q_OS_WIN
    // The measuring executable is the engine's sub-process too.
    OwnEnvironment::Set("QTWEBENGINEPROCESS_PATH",
                        QFile::encodeName(FMeasuringProcess ? OwnExecutablePath() : EnginePath()));
#endif
    // Without its sandbox by the switch alone: the engine's own variable for
    // it makes the engine say so on standard error.
    AppendChromiumFlags(EngineSwitches(FSandboxEnabled, ChromiumFlags()));
    // The engine's start-up report is a log of its own (the category itself
    // and any below it): a normal run prints nothing.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext*=false"));
    g_nextMessageHandler = qInstallMessageHandler(&EngineMessages);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Nothing of a run stays on disk. The graphics stack caches compiled
    // shaders under the user's cache folder (and software GL needs that cache
    // to start the second window quickly), so the run gets a cache folder of
    // its own that goes with it.
    // The measuring process lives in the program's folder, named by the
    // environment it inherits.
    if (FMeasuringProcess)
        return;
    // Runs that were killed or crashed left theirs behind.
    TRunFolder::RemoveStale(QDir::tempPath());
    FRunCache = std::make_unique<TRunFolder>(QDir::tempPath());
    if (FRunCache->IsValid()) {
        OwnEnvironment::Set("XDG_CACHE_HOME", QFile::encodeName(FRunCache->Path()));
#ifndef Q_OS_WIN
        // Without a runtime folder from the session Qt makes one of its own
        // in the temporary folder ("runtime-<user>") and leaves it there.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = FRunCache->Path() + QStringLiteral("/runtime");
            if (QDir().mkdir(runtime) &&
                QFile::setPermissions(runtime,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
                OwnEnvironment::Set("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
#endif
#ifdef Q_OS_WIN
        // There the caches go under %LOCALAPPDATA% whatever XDG says.
        OwnEnvironment::Set("QML_DISK_CACHE_PATH", QFile::encodeName(FRunCache->Path() + QStringLiteral("/qmlcache")));
        if (!qEnvironmentVariableIsSet("QT_DISABLE_SHADER_DISK_CACHE"))
            OwnEnvironment::Set("QT_DISABLE_SHADER_DISK_CACHE", "1");
#endif
    }
}

QString HelperProgramPath(const char *variable, const QString &name)
{
    const QString chosen = qEnvironmentVariable(variable);
    if (!chosen.isEmpty())
        return chosen;
#ifdef Q_OS_WIN
    const QString file = name + QStringLiteral(".exe");
#else
    const QString file = name;
#endif
    const QDir own = QFileInfo(OwnExecutablePath()).absoluteDir();
    const QStringList places{own.filePath(file), own.filePath(QStringLiteral("../libexec/quillmar/") + file)};
    for (const QString &place : places) {
        if (QFileInfo(place).isFile() && QFileInfo(place).isExecutable())
            return QFileInfo(place).canonicalFilePath();
    }
    return places.first();
}

QString TGlobalCEFApp::EnginePath()
{
    return HelperProgramPath("QUILLMAR_ENGINE_PATH", QStringLiteral("quillmar-engine"));
}

QString TGlobalCEFApp::RunFolder() const
{
    return FRunCache && FRunCache->IsValid() ? FRunCache->Path() : QString();
}

bool TGlobalCEFApp::IsEngineSwitch(const char *arg)
{
    static constexpr char prefix[] = "--type=";
    if (!arg || qstrncmp(arg, prefix, sizeof prefix - 1) != 0)
        return false;
    const char *word = arg + sizeof prefix - 1;
    if (*word == '\0')
        return false;
    for (; *word; ++word) {
        const char c = *word;
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    }
    return true;
}

bool TGlobalCEFApp::StartMainProcess()
{
    if (FSubProcessEntry && g_argv.size() > 1 && IsEngineSwitch(g_argv[1])) {
        // Started by the engine: its work runs here, and no window follows.
        std::vector<const char *> args(g_argv.begin(), g_argv.end());
        args.push_back(nullptr);
        FRanSubProcess = true;
        g_nextMessageHandler = qInstallMessageHandler(&EngineMessages);
        FSubProcessExitCode = FSubProcessEntry(int(g_argv.size()), args.data());
        qInstallMessageHandler(g_nextMessageHandler);
        return false;
    }
    const QString problem = CheckEngineFiles();
    if (!problem.isEmpty()) {
        ShowError(problem);
        return false;
    }
    ConfigureEngine();
    return true;
}

void CreateGlobalCEFApp()
{
    if (!GlobalCEFApp)
        GlobalCEFApp = new TGlobalCEFApp();
}

void DestroyGlobalCEFApp()
{
    delete GlobalCEFApp;
    GlobalCEFApp = nullptr;
}
