#include "platform/RunProcess.h"

void TRunProcess::PrepareStart(QProcess &process, const QString &commandLine)
{
    // No shell: the line is split into the program and its arguments.
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty()) {
        process.setProgram(QString());
        return;
    }
    process.setProgram(parts.takeFirst());
    process.setArguments(parts);
}

TLineAssembler TRunProcess::MakeAssembler()
{
    return TLineAssembler();
}
