#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>

// Work that must not hold the UI thread (connectivity checks, verdicts) runs
// on one pool the program owns. A job's answer reaches its context object on
// that object's thread, and only while the object lives; when the program
// ends, StopAll() asks every job to give up and waits until each has ended,
// so no thread outlives the objects it reports to.
class TBackgroundJobs
{
public:
    TBackgroundJobs() = delete;

    // Runs AWork on the pool, then ADone with its result on AContext's
    // thread, unless AContext is gone or the jobs were stopped meanwhile.
    // AWork must not throw (an exception drops the answer).
    template <class T>
    static void Run(QObject *AContext, std::function<T()> AWork, std::function<void(const T &)> ADone)
    {
        auto *watcher = new QFutureWatcher<T>(AContext);
        const quint64 generation = Generation();
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                         [watcher, generation, done = std::move(ADone)] {
                             watcher->deleteLater();
                             if (generation == Generation() && watcher->future().resultCount() > 0)
                                 done(watcher->future().result());
                         });
        auto promise = std::make_shared<QPromise<T>>();
        watcher->setFuture(promise->future());
        Start([promise, work = std::move(AWork)] {
            promise->start();
            try {
                promise->addResult(work());
            } catch (...) {
            }
            promise->finish();
        });
    }

    // True while StopAll() runs: long work gives up at its next look.
    static bool Stopping();
    // Asks every job to stop, waits until all have ended and drops their
    // answers. Jobs look often enough that this takes a few milliseconds.
    static void StopAll();
    // Jobs started and not yet ended.
    static int Active();

private:
    static void Start(std::function<void()> AJob);
    static quint64 Generation();
};
