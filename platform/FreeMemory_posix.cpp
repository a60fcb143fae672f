#include "platform/FreeMemory.h"

// Any C library header tells whether it is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    // glibc returns only the top of its heap by itself; this releases the
    // free pages inside it and in every thread's arena.
    malloc_trim(0);
#endif
}

void KeepFreedMemoryShort()
{
#if defined(__GLIBC__)
    // Setting them fixes them: glibc stops raising them by itself.
    constexpr int Limit = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, Limit);
    mallopt(M_TRIM_THRESHOLD, Limit);
#endif
}
