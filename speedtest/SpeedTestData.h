#pragma once

#include <QString>

// One speed measurement, a plain value: every figure as the page printed it.
// The program's one record (TSpeedTest::FSpeedTestData) is written and read on
// the UI thread only: the page's text arrives there.
struct TSpeedTestData
{
    QString UploadValue;
    QString DownloadValue;
    QString Latency; // under load: the page's bufferbloat figure
    QString Provider;
    QString UserIP;
    QString UserLocation;
    QString ServerLocations;
    // The unit each speed figure was printed in, from the unit element after
    // it: "Bps", "Kbps", "Mbps" or "Gbps" ("Mbps" when the page printed none
    // or one of no such name); empty while the figure is "Unknown".
    QString DownloadUnit = {};
    QString UploadUnit = {};
    // The latency without load, digits or "Unknown".
    QString UnloadedLatency = {};
    // The upload is the estimate from the download, not a figure of the page.
    bool UploadEstimated = false;
    // The page had marked the figure complete ("succeeded") when it was read;
    // false: it was still moving, a partial reading.
    bool DownloadFinal = false;
    bool UploadFinal = false;
    // Why the page gave no reading (pt-BR: how its load failed, or that it
    // did not answer in time); empty when it was read or never opened.
    QString PageFailure = {};
    // The connectivity check failed at start-up: the page was never opened.
    bool PageNotOpened = false;

    bool operator==(const TSpeedTestData &) const = default;
};

// Reads the measurement out of the speed-test page's HTML in one pass. Pure:
// safe on any thread; a missing or malformed figure becomes "Unknown".
// Character references in the text fields (provider, IP, locations) are
// decoded, so no markup reaches the screen; a speed figure is digits with at
// most one decimal separator ("." or ","), the latencies digits only.
TSpeedTestData ExtractSpeedTestDataFrom(const QString &AHTMLContent);

// The upload estimate for a download figure as the record holds it: a
// fortieth of the download in Mbps, rounded to a whole number, halves to the
// even neighbour; a download that is no figure, or beyond the signed 32-bit
// range in Mbps, counts 0.
QString UploadEstimateFor(const QString &ADownloadValue, const QString &ADownloadUnit);
