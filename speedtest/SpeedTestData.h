#pragma once

#include <QString>

#include <atomic>

// One speed measurement, every figure as the page printed it.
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
// thread; a missing or malformed figure becomes "Unknown".
TSpeedTestData ExtractSpeedTestDataFrom(const QString &AHTMLContent);

// The process-wide measurement. It is written on a browser thread and read on
// the UI thread without a lock: a store builds a new immutable record and
// swaps one pointer, so a reader sees the previous record or the new one,
// whole. Replaced records are kept until the program ends (a reader may still
// hold a reference), which costs one record per store; the program stores
// once per run.
class TPublishedSpeedTestData
{
public:
    TPublishedSpeedTestData() = default;
    ~TPublishedSpeedTestData();
    TPublishedSpeedTestData(const TPublishedSpeedTestData &) = delete;
    TPublishedSpeedTestData &operator=(const TPublishedSpeedTestData &) = delete;

    // The current record; the reference stays valid until the program ends.
    const TSpeedTestData &load() const noexcept;
    const TSpeedTestData *operator->() const noexcept { return &load(); }

    void store(TSpeedTestData AData);

private:
    struct TNode
    {
        TSpeedTestData Data;
        const TNode *Previous = nullptr;
    };

    static const TNode Empty;
    std::atomic<const TNode *> FCurrent{&Empty};
    static_assert(std::atomic<const TNode *>::is_always_lock_free);
};
