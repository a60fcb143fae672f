#pragma once

#include <optional>

// Switches the program answers without a window: --help, --report and the
// link-quality test the network page runs as a command. Returns the exit
// code when the command line was one of them; nullopt for an ordinary start
// (and for the browser engine's own --type= sub-process starts).
std::optional<int> RunCommandLine(int argc, char **argv);
