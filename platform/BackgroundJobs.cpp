/*
 * Holds the shared state behind TBackgroundJobs: a stop flag that long work polls, a generation
 * that Run compares to drop answers of jobs outlived by a StopAll, and a count of running jobs.
 */
#include "platform/BackgroundJobs.h"

#include <QThreadPool>

#include <atomic>

namespace {

std::atomic<bool> g_stopping{false};
std::atomic<quint64> g_generation{0};
std::atomic<int> g_active{0};

QThreadPool &Pool()
{
    // Its own pool: waiting for it at the end waits for our jobs only.
    static QThreadPool pool;
    return pool;
}

} // namespace

bool TBackgroundJobs::Stopping()
{
    return g_stopping.load();
}

void TBackgroundJobs::StopAll()
{
    g_stopping = true;
    // Raised before the wait, so a finished answer delivered later sees a newer generation and is
    // dropped.
    ++g_generation;
    Pool().waitForDone();
    g_stopping = false;
}

int TBackgroundJobs::Active()
{
    return g_active.load();
}

void TBackgroundJobs::Start(std::function<void()> AJob)
{
    ++g_active;
    Pool().start([job = std::move(AJob)] {
        job();
        --g_active;
    });
}

quint64 TBackgroundJobs::Generation()
{
    return g_generation.load();
}
