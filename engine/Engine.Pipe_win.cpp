/*
 * Windows counterpart over C runtime descriptors: the channel is a copy of standard output, which
 * then goes to standard error or NUL, and both channel ends are switched to binary so no line-end
 * translation alters messages.
 */
#include "engine/Engine.Pipe.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <stdio.h>

namespace EnginePipe {

int TakeOverStdout()
{
    const int channel = ::_dup(_fileno(stdout));
    if (channel < 0)
        return -1;
    // A windowed program has no standard error to lend: then nowhere.
    const int errors = _fileno(stderr);
    if (errors < 0 || ::_dup2(errors, _fileno(stdout)) != 0) {
        int nowhere = -1;
        ::_sopen_s(&nowhere, "NUL", _O_WRONLY, _SH_DENYNO, 0);
        const bool moved = nowhere >= 0 && ::_dup2(nowhere, _fileno(stdout)) == 0;
        if (nowhere >= 0)
            ::_close(nowhere);
        if (!moved)
            return -1;
    }
    ::_setmode(channel, _O_BINARY);
    ::_setmode(_fileno(stdin), _O_BINARY);
    return channel;
}

bool WriteAll(int descriptor, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Chunks of at most 0x10000000 bytes fit _write's unsigned count, so a 0x18000000-byte
        // message takes two writes.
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
    // One _read with no retry; end of input and errors both give an empty array.
    const int n = ::_read(_fileno(stdin), buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

void EndWithParent()
{
    // The program's end closes its end of standard input.
}

} // namespace EnginePipe
