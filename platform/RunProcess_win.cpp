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

QString TRunProcess::QuotedArgument(const QString &AArgument)
{
    // As the C runtime splits a command line: backslashes are literal except
    // before a double quote, where each pair is one backslash and an odd one
    // escapes the quote.
    QString quoted = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : AArgument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"'))
            backslashes = 2 * backslashes + 1;
        quoted += QString(backslashes, QLatin1Char('\\'));
        quoted += c;
        backslashes = 0;
    }
    quoted += QString(2 * backslashes, QLatin1Char('\\'));
    return quoted + QLatin1Char('"');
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
