#include "platform/ShellOpen.h"

#include "platform/OwnEnvironment.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace {
std::function<void(const QUrl &)> &Handler()
{
    static std::function<void(const QUrl &)> handler;
    return handler;
}

QStringList &OpenerCommand()
{
    static QStringList command;
    return command;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The desktop's opener, started on its own with the user's environment;
// false when there is none to start.
bool StartOpener(const QUrl &url)
{
    QStringList command = OpenerCommand();
    if (command.isEmpty()) {
        const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (xdgOpen.isEmpty())
            return false;
        command = {xdgOpen};
    }
    QProcess opener;
    opener.setProgram(command.takeFirst());
    opener.setArguments(command << url.toString(QUrl::FullyEncoded));
    opener.setProcessEnvironment(OwnEnvironment::UserEnvironment());
    opener.setStandardInputFile(QProcess::nullDevice());
    opener.setStandardOutputFile(QProcess::nullDevice());
    opener.setStandardErrorFile(QProcess::nullDevice());
    return opener.startDetached();
}
#else
bool StartOpener(const QUrl &)
{
    return false;
}
#endif
} // namespace

namespace ShellOpen {

void Open(const QUrl &url)
{
    if (Handler()) {
        Handler()(url);
        return;
    }
    if (StartOpener(url))
        return;
    // The shell's own call (ShellExecuteW on Windows) takes no environment:
    // it gets the user's for the moment it starts the handler.
    OwnEnvironment::RunWithUserEnvironment([&url] { QDesktopServices::openUrl(url); });
}

void SetHandler(std::function<void(const QUrl &)> handler)
{
    Handler() = std::move(handler);
}

void SetOpenerCommand(const QStringList &command)
{
    OpenerCommand() = command;
}

} // namespace ShellOpen
