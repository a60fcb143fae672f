#pragma once

// How long a test waits for something that must come (a program's first
// output, a window), scaled by QUILLMAR_TEST_TIME_FACTOR: the sanitizer build
// (scripts/sanitize) runs everything several times slower. Only waits are
// scaled; a time the test measures or a deadline the program keeps is not.

#include <QtGlobal>

inline int Patience(int ms)
{
    static const int factor = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("QUILLMAR_TEST_TIME_FACTOR", &ok);
        return ok && value > 1 ? value : 1;
    }();
    return ms * factor;
}
