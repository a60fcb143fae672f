#pragma once

#include <functional>

class TApplication;

// Registers the program's four windows for creation, in their start-up order:
// the splash (the first main form), the measurement browser, the main window
// and the overlay host.
void RegisterForms(TApplication &app);

// The program's start: the engine object first (a run as the engine's
// sub-process ends inside it), software drawing, the toolkit, and the
// application object with the windows registered, which `run` then drives;
// its result is the exit code. The program runs the message loop with it;
// harnesses that drive the real windows start them the same way.
int StartProgram(int argc, char *argv[], const std::function<int(TApplication &app)> &run);

// The program's run: when this user already has the program open on this
// display, its window is raised and this start ends with 0; otherwise the
// application object runs, and later starts raise its main window.
int RunOnce(TApplication &app);
