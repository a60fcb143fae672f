#pragma once
// Clock, memory and CPU read-outs shared by the timing programs (Linux /proc).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sched.h>
#include <unistd.h>

namespace Measure {

// One clock for every process of a run: the parent's start stamp and the
// children's reports compare directly.
inline qint64 NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline QByteArray ProcFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A "Name:   value kB" line of a /proc status-like file, in kB.
inline qint64 FieldKb(const QByteArray &text, const char *name)
{
    const qsizetype at = text.indexOf(QByteArray("\n") + name);
    const qsizetype start = at < 0 ? (text.startsWith(name) ? 0 : -1) : at + 1;
    if (start < 0)
        return 0;
    const QByteArray line = text.mid(start, text.indexOf('\n', start) - start);
    return line.mid(qstrlen(name)).trimmed().split(' ').first().toLongLong();
}

inline qint64 ParentOf(qint64 pid)
{
    const QByteArray stat = ProcFile(pid, "stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// The process and every process below it.
inline QList<qint64> Tree(qint64 root)
{
    QList<qint64> all{root};
    QList<QPair<qint64, qint64>> links;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid)
            links.append({pid, ParentOf(pid)});
    }
    for (qsizetype i = 0; i < all.size(); ++i) {
        for (const auto &[pid, parent] : links) {
            if (parent == all[i] && !all.contains(pid))
                all.append(pid);
        }
    }
    return all;
}

inline qint64 RssKb(qint64 pid)
{
    return FieldKb(ProcFile(pid, "status"), "VmRSS:");
}

// Proportional set size: shared pages counted once across the processes.
inline qint64 PssKb(const QList<qint64> &pids)
{
    qint64 total = 0;
    for (qint64 pid : pids)
        total += FieldKb(ProcFile(pid, "smaps_rollup"), "Pss:");
    return total;
}

// utime + stime in seconds.
inline double CpuSeconds(const QList<qint64> &pids)
{
    double ticks = 0;
    for (qint64 pid : pids) {
        const QByteArray stat = ProcFile(pid, "stat");
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            ticks += fields[11].toDouble() + fields[12].toDouble();
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The engine's renderers: started as --type=renderer or forked by its zygote
// (a forked zygote runs threads; an idle zygote has one).
inline int Renderers(const QList<qint64> &pids)
{
    int count = 0;
    for (qint64 pid : pids) {
        const QByteArray cmdline = ProcFile(pid, "cmdline");
        const qint64 threads = FieldKb(ProcFile(pid, "status"), "Threads:");
        if (cmdline.contains("--type=renderer") || (cmdline.contains("--type=zygote") && threads > 1))
            ++count;
    }
    return count;
}

template <class T> double Percentile(QList<T> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype at = std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return double(values[at]);
}

template <class T> double Median(const QList<T> &values)
{
    return Percentile(values, 0.5);
}

// The cores this process may run on, "6,7" (taskset is inherited).
inline QString Cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return QStringLiteral("?");
    QStringList cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            cores << QString::number(cpu);
    }
    return cores.join(QLatin1Char(','));
}

// The machine a run measured: processor, cores, load, system and Qt.
inline QString Machine()
{
    QFile cpu(QStringLiteral("/proc/cpuinfo"));
    QString model;
    if (cpu.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cpu.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                model = QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
                break;
            }
        }
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    return QStringLiteral("%1, %2 cores (%3), load %4, %5, Qt %6")
        .arg(model)
        .arg(QThread::idealThreadCount())
        .arg(Cores())
        .arg(load[0], 0, 'f', 1)
        .arg(QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()));
}

} // namespace Measure
