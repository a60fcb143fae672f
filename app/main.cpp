#include "app/CommandLine.h"
#include "app/Forms.h"
#include "platform/Application.h"

int main(int argc, char *argv[])
{
    // --help, --report and the link-quality test need no window.
    if (const std::optional<int> code = RunCommandLine(argc, argv))
        return *code;
    return StartProgram(argc, argv, RunOnce);
}
