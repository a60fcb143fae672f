#pragma once

// The one place <windows.h> comes in, for the files of this folder only:
// without min/max macros and the rarely used parts. Nothing outside this
// folder includes it, so no other unit sees its name-changing macros.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
