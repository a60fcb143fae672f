/*
 * Passes each line to win32::DebugOutput as a wide string.
 */
#include "platform/DebugOutput.h"

#include "platform/win32/Win32.h"

void DebugOutputLine(const QString &line)
{
    win32::DebugOutput(line.toStdWString());
}
