// quillmar-cli.exe, the Windows program's console companion: the same
// switches (--report, --help, the link-quality test) typed in a console. A
// console program, so the console waits for its output before the next
// prompt and shows it as text; and without the administrator manifest, so a
// console that is not elevated runs it (none of the switches needs rights).
#include "app/CommandLine.h"

int main(int argc, char *argv[])
{
    if (const std::optional<int> code = RunCommandLine(argc, argv))
        return *code;
    // No window here: without a switch, the help.
    char help[] = "--help";
    char *helpArgs[] = {argv[0], help, nullptr};
    return RunCommandLine(2, helpArgs).value_or(0);
}
