#pragma once
// One sample of a timing program: a child process started with its own empty
// cache folder, whose "name value" lines (and "memory RSS PSS") are read
// back once it has ended (or after 60 s, when it is killed). Its times count
// from the exec: the forked child stamps the clock right before execve.

#include "Measure.h"

#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/mman.h>

struct TRun
{
    qint64 start = 0; // the exec
    QHash<QByteArray, qint64> values;
    bool Has(const char *what) const { return values.contains(what); }
    // Milliseconds from the exec; -1 when the child never said.
    double Ms(const char *what) const { return values.contains(what) ? (values[what] - start) / 1e6 : -1; }
    double Between(const char *from, const char *to) const { return (values.value(to) - values.value(from)) / 1e6; }
};

inline TRun RunChild(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    using Measure::NowNs;

    QProcess child;
    // Every start begins with an empty cache folder.
    QTemporaryDir cache;
    QProcessEnvironment childEnv = env;
    childEnv.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    child.setProcessEnvironment(childEnv);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // A page shared with the forked child, which writes the stamp between
    // fork and execve (clock_gettime is safe there).
    void *page = mmap(nullptr, sizeof(qint64), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    auto *execAt = page == MAP_FAILED ? nullptr : static_cast<volatile qint64 *>(page);
    if (execAt) {
        *execAt = 0;
        child.setChildProcessModifier([execAt] { *execAt = NowNs(); });
    }
    TRun run;
    run.start = NowNs();
    child.start(program, args);
    loop.exec();
    if (execAt) {
        if (*execAt)
            run.start = *execAt;
        munmap(page, sizeof(qint64));
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            run.values.insert(parts[0], parts[1].toLongLong());
        else if (parts.size() == 3 && parts[0] == "memory") {
            run.values.insert("rss", parts[1].toLongLong());
            run.values.insert("pss", parts[2].toLongLong());
        }
    }
    return run;
}
