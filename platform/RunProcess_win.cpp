#include "platform/RunProcess.h"

#include "platform/win32/Win32.h"

#include <QDir>
#include <QProcess>

std::unique_ptr<TProcessTree> TRunProcess::StartTree(const QString &commandLine)
{
    // Process creation gets the whole line unchanged; a bare program name is
    // started from the system folder.
    TStartError error;
    std::unique_ptr<TProcessTree> tree = TProcessTree::Start(commandLine.toStdWString(), error);
    if (!tree)
        throw ERunProcessError(StartErrorText(QProcess::splitCommand(commandLine).value(0), error));
    return tree;
}

TLineAssembler TRunProcess::MakeAssembler(const QString &commandLine)
{
    // This program's own commands write UTF-8, which loses no character.
    const QString program = QProcess::splitCommand(commandLine).value(0);
    const QString self = QString::fromStdWString(win32::ExecutablePath());
    if (!program.isEmpty() && !self.isEmpty()
        && QDir::toNativeSeparators(program).compare(QDir::toNativeSeparators(self), Qt::CaseInsensitive) == 0)
        return TLineAssembler();
    // Other console programs write to a pipe in the console's OEM code page.
    const unsigned codePage = win32::OemCodePage();
    return TLineAssembler([codePage](QByteArrayView bytes) {
        return QString::fromStdWString(win32::Decode(codePage, bytes.data(), size_t(bytes.size())));
    });
}
