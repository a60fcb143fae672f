#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP end the program the way its close icon does:
// `onSignal` runs on the UI thread at the next turn of its event loop. A
// second signal while the program is ending takes the system's default
// action. Needs the application object; does nothing on Windows, where the
// system closes a program through its windows.
void InstallTerminationSignals(std::function<void()> onSignal);
// Back to the system's default handling.
void RemoveTerminationSignals();
