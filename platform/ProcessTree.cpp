#include "platform/ProcessTree.h"

#include <cstdio>

std::string FailureText(const TExitStatus &status)
{
    char text[64];
    if (status.Signalled)
        std::snprintf(text, sizeof text, "Failed! (signal %d)", status.Signal);
    else if (status.Code >= 0x80000000u)
        // Windows statuses of this range (0xC0000005...) are read in hex.
        std::snprintf(text, sizeof text, "Failed! (exit code 0x%08X)", unsigned(status.Code));
    else
        std::snprintf(text, sizeof text, "Failed! (exit code %u)", unsigned(status.Code));
    return text;
}
