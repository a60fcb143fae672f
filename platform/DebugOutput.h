#pragma once

#include <QString>

// Writes one line to the system's debug output: the debugger's output string
// on Windows; elsewhere the logging category "quillmar.runner", off unless
// QT_LOGGING_RULES turns its debug messages on. No timestamp, no prefix.
void DebugOutputLine(const QString &line);
