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

    bool operator==(const TSpeedTestData &) const = default;
};

// Reads the measurement out of the speed-test page's HTML. Pure: safe on any
// thread; a missing or malformed figure becomes "Unknown". Character
// references in the text fields (provider, IP, locations) are decoded, so no
// markup reaches the screen; the figures are digits or "Unknown".
TSpeedTestData ExtractSpeedTestDataFrom(const QString &AHTMLContent);
