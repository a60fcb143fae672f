#include "platform/DebugOutput.h"

#include <windows.h>

void DebugOutputLine(const QString &line)
{
    OutputDebugStringW(reinterpret_cast<const wchar_t *>(line.utf16()));
}
