#pragma once

#include <QString>

// Writes one line to the system's debug output: the debugger's output string
// on Windows, standard error elsewhere. No timestamp, no prefix.
void DebugOutputLine(const QString &line);
