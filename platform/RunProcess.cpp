#include "platform/RunProcess.h"

#include "platform/DebugOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Longest stretch the UI thread spends turning output into lines before it
// goes back to its other events; keeps the window responsive under floods.
// The receivers' own work on a stretch's lines (outputDelivered) is taken
// out of the next stretch's budget, down to a floor: a receiver that needs
// long for its lines gets fewer of them at a time.
constexpr qint64 DrainBudgetMs = 8;
constexpr qint64 DrainFloorMs = 2;
constexpr qsizetype PieceSize = 16 * 1024;
// Output read ahead of the UI thread; past this the reader waits, and so in
// the end does the command.
constexpr size_t MaxBuffered = 1024 * 1024;
// At program end a tree gets this long to go on its own before it is forced.
constexpr auto ExitGrace = std::chrono::milliseconds(100);

} // namespace

// What the runner shares with its two threads and, once the runner is gone,
// with the thread that ends the tree. Everything below Tree is guarded by Lock.
struct TRunProcess::TShared
{
    std::unique_ptr<TProcessTree> Tree;
    std::mutex Lock;
    std::condition_variable Changed;
    std::string Buffer;
    bool ReaderDone = false;
    bool Exited = false;
    TExitStatus Status;
    bool Released = false;
    bool KillSent = false;
    bool Reaped = false;
    TRunProcess *Owner = nullptr;
    bool NotifyPosted = false;

    // Tells the runner, once per batch, that there is something to take.
    void Notify()
    {
        if (!Owner || NotifyPosted)
            return;
        NotifyPosted = true;
        TRunProcess *owner = Owner;
        QMetaObject::invokeMethod(owner, [owner] { owner->OnActivity(); }, Qt::QueuedConnection);
    }
    bool Finished() const { return Reaped || (Exited && ReaderDone); }
};

namespace {

std::mutex g_treesLock;
std::vector<std::weak_ptr<TRunProcess::TShared>> g_trees;

void Register(const std::shared_ptr<TRunProcess::TShared> &shared)
{
    static bool hooked = false;
    std::lock_guard lock(g_treesLock);
    if (!hooked && QCoreApplication::instance()) {
        hooked = true;
        qAddPostRoutine(&TRunProcess::EndAllTrees);
    }
    std::erase_if(g_trees, [](const auto &w) { return w.expired(); });
    g_trees.push_back(shared);
}

void ReadOutput(std::shared_ptr<TRunProcess::TShared> s)
{
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const std::ptrdiff_t n = s->Tree->Read(chunk.data(), chunk.size());
        if (n <= 0)
            break;
        std::unique_lock lock(s->Lock);
        s->Changed.wait(lock, [&] { return s->Buffer.size() < MaxBuffered || s->Released; });
        // Once the runner is gone the output is still read, so no writer
        // blocks on a full pipe while it is being ended.
        if (s->Released)
            continue;
        s->Buffer.append(chunk.data(), size_t(n));
        s->Notify();
    }
    std::lock_guard lock(s->Lock);
    s->ReaderDone = true;
    s->Notify();
    s->Changed.notify_all();
}

void WaitForExit(std::shared_ptr<TRunProcess::TShared> s)
{
    const TExitStatus status = s->Tree->WaitExit();
    std::unique_lock lock(s->Lock);
    s->Exited = true;
    s->Status = status;
    s->Notify();
    s->Changed.notify_all();
    // The exited process keeps its group's id ours until it is reaped, so
    // it is reaped only once nothing of the group is left to signal.
    s->Changed.wait(lock, [&] { return s->ReaderDone || s->KillSent; });
    s->Tree->Reap();
    s->Reaped = true;
    s->Changed.notify_all();
}

// The runner is gone while its tree still runs and has been asked to end:
// force it after the grace.
void EndTree(std::shared_ptr<TRunProcess::TShared> s)
{
    std::unique_lock lock(s->Lock);
    s->Changed.wait_for(lock, std::chrono::milliseconds(TRunProcess::EndGraceMs), [&] { return s->Finished(); });
    if (!s->Reaped)
        s->Tree->Kill();
    s->KillSent = true;
    s->Changed.notify_all();
    // A writer outside the group (or one this user may not signal) must not
    // keep the reader waiting for ever.
    if (!s->Changed.wait_for(lock, std::chrono::milliseconds(TRunProcess::EndGraceMs), [&] { return s->ReaderDone; }))
        s->Tree->CancelRead();
}

} // namespace

ERunProcessError::ERunProcessError(const QString &message) : std::runtime_error(message.toStdString())
{
}

TRunProcess::TRunProcess(QObject *parent)
    : QObject(parent), FAlive(std::make_shared<bool>(true))
{
}

TRunProcess::~TRunProcess()
{
    *FAlive = false;
    if (FWaitLoop)
        FWaitLoop->quit();
    if (FShared)
        Release(FShared);
}

void TRunProcess::Release(const std::shared_ptr<TShared> &shared)
{
    std::lock_guard lock(shared->Lock);
    shared->Owner = nullptr;
    shared->Released = true;
    shared->Changed.notify_all();
    if (!shared->Reaped && !shared->KillSent) {
        // Asking costs nothing; waiting for the answer is the thread's job.
        shared->Tree->Terminate();
        std::thread(EndTree, shared).detach();
    }
}

void TRunProcess::EndAllTrees()
{
    std::vector<std::shared_ptr<TShared>> trees;
    {
        std::lock_guard lock(g_treesLock);
        for (const auto &w : g_trees)
            if (auto s = w.lock())
                trees.push_back(std::move(s));
        g_trees.clear();
    }
    for (const auto &s : trees) {
        std::lock_guard lock(s->Lock);
        s->Owner = nullptr;
        s->Released = true;
        if (!s->Reaped)
            s->Tree->Terminate();
        s->Changed.notify_all();
    }
    const auto deadline = std::chrono::steady_clock::now() + ExitGrace;
    for (const auto &s : trees) {
        std::unique_lock lock(s->Lock);
        s->Changed.wait_until(lock, deadline, [&] { return s->Finished(); });
        if (!s->Reaped)
            s->Tree->Kill();
        s->KillSent = true;
        s->Changed.notify_all();
    }
}

QString TRunProcess::StartErrorText(const QString &program, const TStartError &error)
{
    return QStringLiteral("Não foi possível iniciar \"%1\": erro do sistema %2, %3")
        .arg(program)
        .arg(error.Code)
        .arg(QString::fromStdString(error.Text).trimmed());
}

QString TRunProcess::QuoteArgument(const QString &AArgument)
{
    const bool plain = !AArgument.isEmpty() && !AArgument.contains(QLatin1Char('"')) &&
                       std::none_of(AArgument.begin(), AArgument.end(), [](QChar c) { return c.isSpace(); });
    return plain ? AArgument : QuotedArgument(AArgument);
}

QString TRunProcess::FailureText() const
{
    return QString::fromStdString(::FailureText(FStatus));
}

void TRunProcess::Start()
{
    if (FShowCommandInLog)
        DebugOutputLine(QStringLiteral("DEBUG: Executing: ") + FCommandLine);

    std::unique_ptr<TProcessTree> tree = StartTree(FCommandLine);
    FAssembler = MakeAssembler(FCommandLine);
    auto shared = std::make_shared<TShared>();
    FProcessId = tree->Id();
    shared->Tree = std::move(tree);
    shared->Owner = this;
    FShared = shared;
    FStarted = true;
    FRunning = true;
    Register(shared);
    std::thread(ReadOutput, shared).detach();
    std::thread(WaitForExit, shared).detach();
}

int TRunProcess::RunAndWait(quint32 ATimeout)
{
    if (FStarted)
        return -1;
    Start();
    if (!FRunning)
        return 0;

    const std::shared_ptr<bool> alive = FAlive;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the limit is a minimum.
    limit.setTimerType(Qt::PreciseTimer);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TRunProcess::ended, &loop, &QEventLoop::quit);
    FWaitLoop = &loop;
    if (ATimeout > 0)
        limit.start(std::chrono::milliseconds(ATimeout));
    loop.exec(QEventLoop::AllEvents);
    if (!*alive)
        return -1; // replaced from inside the wait; `this` is gone
    FWaitLoop = nullptr;
    return FRunning ? 1 : 0;
}

void TRunProcess::ScheduleDrain()
{
    if (FDrainScheduled)
        return;
    FDrainScheduled = true;
    QTimer::singleShot(0, this, [this] {
        FDrainScheduled = false;
        Drain();
    });
}

void TRunProcess::OnActivity()
{
    {
        std::lock_guard lock(FShared->Lock);
        FShared->NotifyPosted = false;
    }
    Drain();
}

bool TRunProcess::TakeOutput(QByteArray &piece)
{
    std::lock_guard lock(FShared->Lock);
    if (FShared->Exited && !FExited) {
        FExited = true;
        FStatus = FShared->Status;
    }
    if (FShared->Buffer.empty()) {
        FOutputClosed = FShared->ReaderDone;
        return false;
    }
    const size_t size = std::min(FShared->Buffer.size(), size_t(PieceSize));
    piece = QByteArray(FShared->Buffer.data(), qsizetype(size));
    FShared->Buffer.erase(0, size);
    FShared->Changed.notify_all();
    return true;
}

void TRunProcess::Drain()
{
    if (FDraining || FEnded || !FShared)
        return;
    FDraining = true;
    const std::shared_ptr<bool> alive = FAlive;
    QElapsedTimer clock;
    clock.start();
    const qint64 budget = std::max(DrainFloorMs, DrainBudgetMs - FReceiversMs);
    int delivered = 0;
    QByteArray piece;
    for (;;) {
        if (!FPendingLines.empty()) {
            const QString line = std::move(FPendingLines.front());
            FPendingLines.pop_front();
            if (FOnProcessOutput) {
                FOnProcessOutput(this, line);
                if (!*alive)
                    return;
                ++delivered;
            }
        } else if (TakeOutput(piece)) {
            QStringList lines;
            FAssembler.Feed(piece, lines);
            for (QString &l : lines)
                FPendingLines.push_back(std::move(l));
        } else if (FOutputClosed && FExited && !FAssemblerFinished) {
            FAssemblerFinished = true;
            QStringList lines;
            FAssembler.Finish(lines);
            for (QString &l : lines)
                FPendingLines.push_back(std::move(l));
        } else {
            break;
        }
        if (clock.elapsed() >= budget) {
            FDraining = false;
            if (!EndStretch(delivered))
                return;
            ScheduleDrain();
            return;
        }
    }
    FDraining = false;
    if (!EndStretch(delivered))
        return;
    if (FOutputClosed && FExited && FAssemblerFinished && FPendingLines.empty() && !FEnded) {
        FEnded = true;
        FRunning = false;
        emit ended();
    }
}

bool TRunProcess::EndStretch(int delivered)
{
    if (delivered == 0)
        return true;
    const std::shared_ptr<bool> alive = FAlive;
    QElapsedTimer receivers;
    receivers.start();
    emit outputDelivered();
    if (*alive)
        FReceiversMs = receivers.elapsed();
    return *alive;
}
