#include "platform/RunProcess.h"

#include <QProcess>

std::unique_ptr<TProcessTree> TRunProcess::StartTree(const QString &commandLine)
{
    // No shell: the line is split into the program and its arguments.
    const QStringList parts = QProcess::splitCommand(commandLine);
    std::vector<std::string> argv;
    for (const QString &part : parts)
        argv.push_back(part.toLocal8Bit().toStdString());
    TStartError error;
    std::unique_ptr<TProcessTree> tree = TProcessTree::Start(argv, error);
    if (!tree)
        throw ERunProcessError(StartErrorText(parts.value(0), error));
    return tree;
}

QString TRunProcess::QuotedArgument(const QString &AArgument)
{
    // As QProcess::splitCommand reads it: inside double quotes, three
    // double quotes in a row are one literal double quote.
    QString quoted = AArgument;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

TLineAssembler TRunProcess::MakeAssembler(const QString &)
{
    return TLineAssembler();
}
