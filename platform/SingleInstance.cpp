#include "platform/SingleInstance.h"

#include "platform/OwnEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// Only what a server name may hold: letters, digits, dot, underscore and
// hyphen stay, anything else becomes an underscore.
QString NamePart(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                          u == u'.' || u == u'_' || u == u'-';
        if (!kept)
            c = QLatin1Char('_');
    }
    return text;
}

// The display this run draws on: a start on another display (another X or
// Wayland session of the same user) opens its own window.
QString DisplayKey()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    return display.isEmpty() ? QStringLiteral("none") : NamePart(display);
}

#ifndef Q_OS_WIN
bool OwnedByUs(const QFileInfo &info)
{
    return info.ownerId() == uint(::getuid());
}
#endif

} // namespace

TSingleInstance::TSingleInstance(const QString &appId, QObject *parent) : QObject(parent), FName(ServerName(appId))
{
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::ServerName(const QString &appId)
{
#ifdef Q_OS_WIN
    return appId + QLatin1Char('-') + NamePart(qEnvironmentVariable("USERNAME")) + QLatin1Char('-') + DisplayKey();
#else
    const QString uid = QString::number(::getuid());
    // The runtime folder only when it is really this user's own (0700);
    // anything else falls back to the temporary folder.
    // The user's own value: when the session gave none, the run points the
    // variable at a folder of its own, which no other start could find.
    const QString runtime = OwnEnvironment::UserEnvironment().value(QStringLiteral("XDG_RUNTIME_DIR"));
    const QFileInfo info(runtime);
    const bool usable = !runtime.isEmpty() && info.isAbsolute() && info.isDir() && OwnedByUs(info) &&
                        (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther |
                                               QFileDevice::ExeOther)) == 0;
    const QString folder = usable ? runtime : QDir::tempPath();
    return folder + QLatin1Char('/') + appId + QLatin1Char('-') + uid + QLatin1Char('-') + DisplayKey() +
           QStringLiteral(".instance");
#endif
}

bool TSingleInstance::HandOverToRunning(std::function<void()> raise)
{
    FRaise = std::move(raise);
    if (AskRunning())
        return true;
    if (Listen())
        return false;
    // Two starts at once: the other one may have begun listening meanwhile.
    return AskRunning();
}

bool TSingleInstance::AskRunning()
{
#ifndef Q_OS_WIN
    // A socket someone else made is never spoken to (nor taken over).
    const QFileInfo info(FName);
    if (!info.exists() || !OwnedByUs(info))
        return false;
#endif
    QLocalSocket socket;
    socket.connectToServer(FName);
    if (!socket.waitForConnected(ConnectWaitMs))
        return false;
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(ConnectWaitMs);
    // The running program answers once it has read the request.
    socket.waitForReadyRead(ConnectWaitMs);
    socket.disconnectFromServer();
    return true;
}

bool TSingleInstance::Listen()
{
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    bool listening = server->listen(FName);
#ifndef Q_OS_WIN
    // A socket of ours that nobody answers on was left by a run that was
    // killed: take it over.
    if (!listening && server->serverError() == QAbstractSocket::AddressInUseError) {
        const QFileInfo info(FName);
        if (info.exists() && OwnedByUs(info) && !AskRunning()) {
            QLocalServer::removeServer(FName);
            listening = server->listen(FName);
        }
    }
#endif
    if (!listening) {
        delete server;
        return false;
    }
    FServer = server;
    connect(server, &QLocalServer::newConnection, this, &TSingleInstance::OnConnection);
    return true;
}

void TSingleInstance::OnConnection()
{
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine(64);
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            if (line == RaiseRequest && FRaise)
                FRaise();
        });
    }
}
