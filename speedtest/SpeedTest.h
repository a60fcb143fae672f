#pragma once

#include "speedtest/SpeedTestData.h"

#include <QString>

// The speed measurement: the stored reading, its replay, and the hand-over
// from the splash to the main window once the reading is taken.
class TSpeedTest
{
public:
    TSpeedTest() = delete;

    // The current measurement: empty until the measurement browser stores
    // the one reading of the run. Read it with FSpeedTestData.load() (or ->).
    inline static TPublishedSpeedTestData FSpeedTestData;

    // Reads the measurement out of the page's HTML; stores nothing.
    static TSpeedTestData ExtractSpeedTestData(const QString &AHTMLContent);

    // Phase of the speed page's replay: empty from the start of a replay
    // until its download count-up, "Download" during that count-up, "Upload"
    // from the upload count-up on, until the next replay starts.
    inline static QString FTypeData;

    // The replay of the stored measurement on the speed page; UI thread only.
    static void StartTest();
    static void StartSpeedDownload();
    static void StartSpeedUpload();
    // Fills the speed page's IP, provider and system labels.
    static void LoadInfosNetwork();

    // Returns at once; a short-lived worker thread runs the hand-over on the
    // UI thread.
    static void CloseBrowser();
    // The hand-over itself, on the UI thread.
    static void CloseBrowserBody();
};
