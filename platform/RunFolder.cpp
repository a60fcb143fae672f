#include "platform/RunFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include "platform/win32/Win32.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// A folder without a lock is one of an older version, or one whose run is
// between making it and locking it; only the first kind is old.
constexpr qint64 UnlockedGraceSecs = 60;

// Takes the run's lock: a descriptor held open (and locked) until the end.
int TakeLock(const QString &path)
{
#ifdef Q_OS_WIN
    return win32::TakeRunLock(QDir::toNativeSeparators(path).toStdWString());
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
#endif
}

void DropLock(int fd)
{
#ifdef Q_OS_WIN
    win32::DropRunLock(fd);
#else
    ::close(fd);
#endif
}

// True when no live run holds the lock at `path`; the lock is then gone.
bool ClaimAbandonedLock(const QString &path)
{
#ifdef Q_OS_WIN
    return win32::ClaimAbandonedRunLock(QDir::toNativeSeparators(path).toStdWString());
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
#endif
}

} // namespace

TRunFolder::TRunFolder(const QString &parent)
    : FDir(std::make_unique<QTemporaryDir>(QDir(parent).filePath(QLatin1String(Prefix) + QStringLiteral("XXXXXX"))))
{
    if (FDir->isValid())
        FLock = TakeLock(FDir->filePath(QLatin1String(LockName)));
}

TRunFolder::~TRunFolder()
{
    // The lock goes first: on Windows an open file cannot be removed.
    if (FLock >= 0)
        DropLock(FLock);
    FDir.reset();
}

bool TRunFolder::IsValid() const
{
    return FDir->isValid();
}

QString TRunFolder::Path() const
{
    return FDir->path();
}

int TRunFolder::RemoveStale(const QString &parent)
{
    int removed = 0;
    // The prefix compared here rather than as a name filter, which would
    // compile a regular expression (and its JIT) into every start.
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    const QFileInfoList folders = QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo &folder : folders) {
        if (!folder.fileName().startsWith(QLatin1String(Prefix), sensitivity) || folder.isSymLink())
            continue;
#ifndef Q_OS_WIN
        // Another user's run is not ours to judge.
        if (folder.ownerId() != ::geteuid())
            continue;
#endif
        const QString lock = QDir(folder.filePath()).filePath(QLatin1String(LockName));
        if (QFileInfo::exists(lock)) {
            if (!ClaimAbandonedLock(lock))
                continue;
        } else if (folder.lastModified().toUTC().secsTo(now) < UnlockedGraceSecs) {
            continue;
        }
        if (QDir(folder.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}
