#include "platform/DebugOutput.h"

#include <QByteArray>

#include <unistd.h>

void DebugOutputLine(const QString &line)
{
    // One write, so the line is not interleaved with other writers' output.
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, size_t(left));
        if (n <= 0)
            break;
        p += n;
        left -= n;
    }
}
