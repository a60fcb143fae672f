#include "platform/DebugOutput.h"

#include <QLoggingCategory>

// Silent unless asked for, like the debugger's output string on Windows:
// QT_LOGGING_RULES="quillmar.runner.debug=true" shows the lines.
Q_LOGGING_CATEGORY(lcRunner, "quillmar.runner", QtInfoMsg)

void DebugOutputLine(const QString &line)
{
    qCDebug(lcRunner).noquote() << line;
}
