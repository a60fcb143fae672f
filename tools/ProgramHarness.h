#pragma once

// What the programs that drive the real windows outside the tests share
// (the benchmarks in bench/ and tools/screenshots): waiting in the event
// loop, the speed-test fixture page, and a loopback copy of the two sites
// the program visits at start-up. Define QUILLMAR_FIXTURES_DIR (the tests'
// fixture folder) before including it.

#include "tests/tools/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <functional>

// Runs the event loop for ms milliseconds.
inline void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds (true) or timeoutMs has passed (false).
inline bool WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        Wait(50);
    }
    return true;
}

// A speed-test fixture page (tests/fixtures/speedtest/<name>); empty when missing.
inline QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(QUILLMAR_FIXTURES_DIR "/speedtest/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The start-up's two sites on loopback: the connectivity check (/generate_204)
// and the speed-test page (/pt/, the measured fixture). By default the check
// gets 204 and the page is served; `answer` may say otherwise per path (an
// empty answer: none, the request stays open).
class TStartupSite
{
public:
    using TAnswer = std::function<QByteArray(const QByteArray &path)>;

    explicit TStartupSite(TAnswer answer = {})
        : FServer([answer = std::move(answer)](const TLoopbackRequest &request, QTcpSocket *socket) {
              const QByteArray response = answer ? answer(request.path) : DefaultAnswer(request.path);
              if (!response.isEmpty())
                  TLoopbackHttpServer::Answer(socket, response);
          })
    {
    }

    QByteArray Url(const QByteArray &path) const { return FServer.Url(path); }

    static QByteArray DefaultAnswer(const QByteArray &path)
    {
        if (path == "/generate_204")
            return TLoopbackHttpServer::Status(204, "No Content");
        if (path == "/pt/")
            return Page();
        return TLoopbackHttpServer::Status(404, "Not Found");
    }

    static QByteArray Page()
    {
        static const QByteArray page = TLoopbackHttpServer::Status(
            200, "OK", "Content-Type: text/html; charset=utf-8\r\n", Fixture("measured.html"));
        return page;
    }

private:
    TLoopbackHttpServer FServer;
};
