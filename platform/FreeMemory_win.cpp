#include "platform/FreeMemory.h"

#include <malloc.h>

void ReturnFreedMemory()
{
    // The CRT heap gives back its free pages on request.
    _heapmin();
}

void KeepFreedMemoryShort()
{
    // The Windows heap gives large blocks pages of their own already.
}
