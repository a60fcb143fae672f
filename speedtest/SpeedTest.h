#pragma once

#include "speedtest/SpeedTestData.h"

#include <QString>

class TFloatAnimation;
class TForm;

// The speed page as the replay drives it; the main window's controller
// implements it and registers itself as TSpeedTest::FView.
class ISpeedTestView
{
public:
    // The count-up the replay runs (it drives no property); the window shows
    // its frames and handles its end.
    virtual TFloatAnimation *CountUp() const = 0;
    virtual void SetSkLblTitle(const QString &text) = 0;
    virtual void SetSkAniStartVisible(bool visible) = 0;
    // Stops the start button's animation on its resting frame.
    virtual void RestSkAniStart() = 0;
    virtual void SetSkAniCircleRunning(bool running) = 0;
    virtual void SetSkAniCircleOpacity(qreal opacity) = 0;
    // The row of IP, provider and system.
    virtual void SetInfosNetwork(const QString &ip, const QString &provedor, const QString &so) = 0;
    // The "parcial" caption: the reading was taken before the page finished.
    virtual void SetSkLblParcialVisible(bool visible) = 0;
    // The "falhou" caption: the page failed to load, so there is no reading.
    virtual void SetSkLblFalhouVisible(bool visible) = 0;
    // The upload card's caption: "estimativa", "parcial" or none.
    virtual void SetSkLblUploadNote(const QString &note) = 0;
    // How the counter shows the pass that starts: decimal places and unit label.
    virtual void SetCountUpFormat(int decimals, const QString &unit) = 0;

protected:
    ~ISpeedTestView() = default;
};

// The windows the hand-over moves between; the splash's controller
// implements it and registers itself as TSpeedTest::FHandOver.
class IHandOverWindows
{
public:
    // The measurement window, closed and freed by the hand-over; null once gone.
    virtual TForm *MeasurementWindow() = 0;
    // The window that becomes the program's main window and is shown.
    virtual TForm *WorkingWindow() = 0;
    // The splash, closed last.
    virtual TForm *SplashWindow() = 0;

protected:
    ~IHandOverWindows() = default;
};

// The speed measurement: the stored reading, its replay, and the hand-over
// from the splash to the main window once the reading is taken.
class TSpeedTest
{
public:
    TSpeedTest() = delete;

    // The current measurement: empty until the measurement browser stores
    // the one reading of the run. UI thread only.
    inline static TSpeedTestData FSpeedTestData;

    // Reads the measurement out of the page's HTML; stores nothing.
    static TSpeedTestData ExtractSpeedTestData(const QString &AHTMLContent);

    // Phase of the speed page's replay: empty from the start of a replay
    // until its download count-up, "Download" during that count-up, "Upload"
    // from the upload count-up on, until the next replay starts.
    inline static QString FTypeData;

    // The speed page and the windows of the hand-over, while they exist (not
    // owned); without them the replay and the hand-over do nothing.
    inline static ISpeedTestView *FView = nullptr;
    inline static IHandOverWindows *FHandOver = nullptr;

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
