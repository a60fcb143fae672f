#include "engine/Engine.Pipe.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

namespace EnginePipe {

int TakeOverStdout()
{
    const int channel = ::_dup(_fileno(stdout));
    if (channel < 0 || ::_dup2(_fileno(stderr), _fileno(stdout)) != 0)
        return -1;
    ::_setmode(channel, _O_BINARY);
    ::_setmode(_fileno(stdin), _O_BINARY);
    return channel;
}

bool WriteAll(int descriptor, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const unsigned int chunk = left > 0x10000000 ? 0x10000000u : static_cast<unsigned int>(left);
        const int n = ::_write(descriptor, data, chunk);
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

QByteArray ReadInput()
{
    char buffer[4096];
    const int n = ::_read(_fileno(stdin), buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

void EndWithParent()
{
    // The program's end closes its end of standard input.
}

} // namespace EnginePipe
