#pragma once

// The speed measurement: the stored reading, its replay, and the hand-over
// from the splash to the main window once the reading is taken.
class TSpeedTest
{
public:
    TSpeedTest() = delete;

    // Returns at once; a short-lived worker thread runs the hand-over on the
    // UI thread.
    static void CloseBrowser();
    // The hand-over itself, on the UI thread.
    static void CloseBrowserBody();
};
