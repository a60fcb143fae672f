#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests. It runs on its own thread,
// so a test may block its own thread (a synchronous check, a nested event
// loop) while the server keeps answering. The handler runs on the server
// thread and decides, per request, what goes back and when.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <chrono>
#include <functional>

struct TLoopbackRequest
{
    QByteArray method;
    QByteArray path;
    QByteArray head;                          // request line and headers, as received
    std::chrono::steady_clock::time_point at; // when the request was complete
};

class TLoopbackHttpServer
{
public:
    // Called once per request, on the server thread. The socket stays open
    // until the handler (or the peer) closes it.
    using THandler = std::function<void(const TLoopbackRequest &, QTcpSocket *)>;

    explicit TLoopbackHttpServer(THandler handler, int backlog = 50,
                                 const QHostAddress &address = QHostAddress(QHostAddress::LocalHost))
        : FHandler(std::move(handler)), FAddress(address)
    {
        FThread.setObjectName(QStringLiteral("loopback-http"));
        FThread.start();
        FContext = new QObject;
        FContext->moveToThread(&FThread);
        QMetaObject::invokeMethod(
            FContext,
            [this, backlog] {
                FServer = new QTcpServer(FContext);
                FServer->setListenBacklogSize(backlog);
                FServer->listen(FAddress, 0);
                FPort = FServer->serverPort();
                QObject::connect(FServer, &QTcpServer::newConnection, FContext, [this] {
                    while (QTcpSocket *socket = FServer->nextPendingConnection())
                        Serve(socket);
                });
            },
            Qt::BlockingQueuedConnection);
    }

    ~TLoopbackHttpServer()
    {
        QObject *context = FContext;
        QMetaObject::invokeMethod(
            context, [context] { delete context; }, Qt::BlockingQueuedConnection);
        FThread.quit();
        FThread.wait();
    }

    TLoopbackHttpServer(const TLoopbackHttpServer &) = delete;
    TLoopbackHttpServer &operator=(const TLoopbackHttpServer &) = delete;

    quint16 Port() const { return FPort; }
    // False when the address could not be listened on (no IPv6, say).
    bool Listening() const { return FPort != 0; }

    QByteArray Url(const QByteArray &path) const
    {
        const QByteArray host = FAddress.toString().toLatin1();
        return "http://" + (FAddress.protocol() == QAbstractSocket::IPv6Protocol ? '[' + host + ']' : host) + ':' +
               QByteArray::number(FPort) + path;
    }

    QList<TLoopbackRequest> Requests() const
    {
        QMutexLocker lock(&FMutex);
        return FRequests;
    }

    int Connections() const
    {
        QMutexLocker lock(&FMutex);
        return FConnections;
    }

    // While paused, connections wait in the listen queue unaccepted.
    void PauseAccepting()
    {
        QMetaObject::invokeMethod(
            FContext, [this] { FServer->pauseAccepting(); }, Qt::BlockingQueuedConnection);
    }

    void ResumeAccepting()
    {
        QMetaObject::invokeMethod(
            FContext, [this] { FServer->resumeAccepting(); }, Qt::BlockingQueuedConnection);
    }

    // Helpers for handlers.
    static void Answer(QTcpSocket *socket, const QByteArray &response, bool close = true)
    {
        socket->write(response);
        socket->flush();
        if (close)
            socket->disconnectFromHost();
    }

    static QByteArray Status(int code, const QByteArray &reason, const QByteArray &headers = {},
                             const QByteArray &body = {})
    {
        return "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason + "\r\n" + headers +
               "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void Serve(QTcpSocket *socket)
    {
        {
            QMutexLocker lock(&FMutex);
            ++FConnections;
        }
        socket->setParent(FContext);
        auto *buffer = new QByteArray;
        auto *handled = new bool(false);
        QObject::connect(socket, &QObject::destroyed, [buffer, handled] {
            delete buffer;
            delete handled;
        });
        const auto onData = [this, socket, buffer, handled] {
            if (*handled)
                return;
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            *handled = true;
            TLoopbackRequest request;
            request.head = buffer->left(end + 4);
            request.at = std::chrono::steady_clock::now();
            const QList<QByteArray> requestLine = request.head.left(request.head.indexOf("\r\n")).split(' ');
            request.method = requestLine.value(0);
            request.path = requestLine.value(1);
            {
                QMutexLocker lock(&FMutex);
                FRequests.append(request);
            }
            FHandler(request, socket);
        };
        QObject::connect(socket, &QTcpSocket::readyRead, socket, onData);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            onData();
    }

    THandler FHandler;
    QHostAddress FAddress;
    QThread FThread;
    QObject *FContext = nullptr;
    QTcpServer *FServer = nullptr;
    quint16 FPort = 0;
    mutable QMutex FMutex;
    QList<TLoopbackRequest> FRequests;
    int FConnections = 0;
};
