#pragma once

#include <QString>

// One speed measurement, a plain value: every figure as the page printed it.
// The program's one record (TSpeedTest::FSpeedTestData) is written and read on
// the UI thread only: the page's text arrives there.
struct TSpeedTestData
{
    QString UploadValue;
    QString DownloadValue;
    QString Latency;
    QString Provider;
    QString UserIP;
    QString UserLocation;
    QString ServerLocations;
    // The page had marked its download figure complete (its container
    // carries the "succeeded" class) when it was read; false: the figures
    // were still moving, a partial reading.
    bool Final = false;
    // Why the page gave no reading (pt-BR: how its load failed, or that it
    // did not answer in time); empty when it was read or never opened.
    QString PageFailure = {};
    // The connectivity check failed at start-up: the page was never opened.
    bool PageNotOpened = false;

    bool operator==(const TSpeedTestData &) const = default;
};

// Reads the measurement out of the speed-test page's HTML. Pure: safe on any
// thread; a missing or malformed figure becomes "Unknown". Character
// references in the text fields (provider, IP, locations) are decoded, so no
// markup reaches the screen; the figures are digits or "Unknown".
TSpeedTestData ExtractSpeedTestDataFrom(const QString &AHTMLContent);

// Whether the page marks its download figure complete: a start tag whose
// class list holds "succeeded" beside "speed-results-container", or
// "succeeded" on the download figure itself (id "speed-value"). One pass.
bool DownloadMarkedComplete(QStringView AHTMLContent);
