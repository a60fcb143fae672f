#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// The run's own temporary folder ("quillmar-run-*" in the system's temporary
// folder): made at start, removed with everything in it when the run ends.
// While the run lives it holds a lock inside the folder; a folder whose lock
// nobody holds belongs to a run that was killed or crashed, and the next
// start removes it. A live run's folder is never touched.
class TRunFolder
{
public:
    explicit TRunFolder(const QString &parent);
    ~TRunFolder();
    TRunFolder(const TRunFolder &) = delete;
    TRunFolder &operator=(const TRunFolder &) = delete;

    bool IsValid() const;
    QString Path() const;

    // Removes the run folders in `parent` that no live run holds; returns
    // how many went.
    static int RemoveStale(const QString &parent);

    static constexpr const char *Prefix = "quillmar-run-";
    static constexpr const char *LockName = "run.lock";

private:
    std::unique_ptr<QTemporaryDir> FDir;
    int FLock = -1;
};
