#pragma once

// A DNS stand-in on a loopback UDP port for tests, on its own thread so a
// test may block in a resolver call while it answers. Every query gets the
// same treatment: an A record (127.0.0.1), a failure code, or silence.

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>
#include <QUdpSocket>

class TLoopbackDnsServer
{
public:
    enum class TMode { Answer, NoSuchName, ServerFailure, Refuse, Silent };

    explicit TLoopbackDnsServer(TMode mode, const QHostAddress &address = QHostAddress::LocalHost) : FMode(mode)
    {
        FThread.setObjectName(QStringLiteral("loopback-dns"));
        FThread.start();
        FContext = new QObject;
        FContext->moveToThread(&FThread);
        QMetaObject::invokeMethod(
            FContext,
            [this, address] {
                FSocket = new QUdpSocket(FContext);
                FSocket->bind(address, 0);
                FPort = FSocket->localPort();
                QObject::connect(FSocket, &QUdpSocket::readyRead, FContext, [this] { Serve(); });
            },
            Qt::BlockingQueuedConnection);
    }

    ~TLoopbackDnsServer()
    {
        QObject *context = FContext;
        QMetaObject::invokeMethod(
            context, [context] { delete context; }, Qt::BlockingQueuedConnection);
        FThread.quit();
        FThread.wait();
    }

    TLoopbackDnsServer(const TLoopbackDnsServer &) = delete;
    TLoopbackDnsServer &operator=(const TLoopbackDnsServer &) = delete;

    quint16 Port() const { return FPort; }

    // The question names of the queries received, in order ("example.com").
    QList<QByteArray> Questions() const
    {
        QMutexLocker lock(&FMutex);
        return FQuestions;
    }

private:
    static QByteArray QuestionName(const QByteArray &query)
    {
        QByteArray name;
        for (qsizetype at = 12; at < query.size() && query[at] != 0;) {
            const int length = quint8(query[at]);
            if (!name.isEmpty())
                name += '.';
            name += query.mid(at + 1, length);
            at += 1 + length;
        }
        return name;
    }

    void Serve()
    {
        while (FSocket->hasPendingDatagrams()) {
            QHostAddress peer;
            quint16 peerPort = 0;
            QByteArray query(int(FSocket->pendingDatagramSize()), '\0');
            FSocket->readDatagram(query.data(), query.size(), &peer, &peerPort);
            if (query.size() < 12)
                continue;
            {
                QMutexLocker lock(&FMutex);
                FQuestions.append(QuestionName(query));
            }
            if (FMode == TMode::Silent)
                continue;
            static constexpr char codes[] = {0, 3, 2, 5}; // NOERROR, NXDOMAIN, SERVFAIL, REFUSED
            const char rcode = codes[int(FMode)];
            // Header: the query's id, a response with recursion, one question,
            // one answer when found.
            QByteArray reply = query.left(2);
            reply += char(0x81);
            reply += char(0x80 | rcode);
            reply += query.mid(4, 2);
            reply += QByteArray(rcode == 0 ? "\x00\x01" : "\x00\x00", 2);
            reply += QByteArray(4, '\0');
            reply += query.mid(12); // the question, as asked
            if (rcode == 0)
                reply += QByteArray("\xc0\x0c\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x04\x7f\x00\x00\x01", 16);
            FSocket->writeDatagram(reply, peer, peerPort);
        }
    }

    TMode FMode;
    QThread FThread;
    QObject *FContext = nullptr;
    QUdpSocket *FSocket = nullptr;
    quint16 FPort = 0;
    mutable QMutex FMutex;
    QList<QByteArray> FQuestions;
};
