#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// One window per user and display: the first start listens on a local
// socket; a later start finds it, asks that run to raise its window and
// ends. The socket lives in the user's runtime folder (or, without a usable
// one, the temporary folder, named with the user id), is reachable by this
// user only, and one left by a killed run is taken over.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstance(const QString &appId, QObject *parent = nullptr);
    ~TSingleInstance() override;

    // True when another run answered and was asked to raise its window: this
    // start should end. Otherwise this run now listens and calls `raise` on
    // the UI thread whenever a later start asks.
    bool HandOverToRunning(std::function<void()> raise);

    // Where the socket of this user and display is (a path on POSIX, a pipe
    // name on Windows).
    static QString ServerName(const QString &appId);

    static constexpr const char *RaiseRequest = "raise\n";
    static constexpr int ConnectWaitMs = 1000;

private:
    bool AskRunning();
    bool Listen();
    void OnConnection();

    QString FName;
    QLocalServer *FServer = nullptr;
    std::function<void()> FRaise;
};
