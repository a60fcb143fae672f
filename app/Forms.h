#pragma once

class TApplication;

// Registers the program's four windows for creation, in their start-up order:
// the splash (the first main form), the measurement browser, the main window
// and the overlay host.
void RegisterForms(TApplication &app);
