// Connectivity check benchmark: the check against a loopback peer that
// answers 204 at once (QUILLMAR_BENCH_RUNS checks, default 200: median and
// p95; on Linux each starts the probe process, which loads libcurl), and one
// check against a peer that accepts and never answers, which ends at the
// check's own response limit.
//
//   build/bench/connectivity_bench
#include "Measure.h"

#include "helpers/Helpers.HelpsAll.h"

#include "tests/tools/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Milliseconds one check takes, and its answer.
double TimedCheck(bool *online)
{
    QElapsedTimer clock;
    clock.start();
    *online = THelpsAll::CheckInternet();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TLoopbackHttpServer server([](const TLoopbackRequest &request, QTcpSocket *socket) {
        // The silent peer reads the request and never says a word.
        if (request.path == "/generate_204")
            TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(204, "No Content"));
    });
    const int runs = qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS")
                         : 200;

#ifdef QUILLMAR_PROBE
    if (qEnvironmentVariableIsEmpty("QUILLMAR_PROBE_PATH"))
        qputenv("QUILLMAR_PROBE_PATH", QUILLMAR_PROBE);
#endif
    qputenv("QUILLMAR_CONNECTIVITY_URL", server.Url("/generate_204"));
    bool allOnline = true;
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        bool online = false;
        times << TimedCheck(&online);
        allOnline = allOnline && online;
    }
    std::printf("answering peer: %d checks, median %.3f ms, p95 %.3f ms, max %.3f ms; %s\n", runs,
                Measure::Median(times), Measure::Percentile(times, 0.95), Measure::Percentile(times, 1.0),
                allOnline ? "every check online" : "SOME CHECKS OFFLINE");

    qputenv("QUILLMAR_CONNECTIVITY_URL", server.Url("/silent"));
    bool online = true;
    const double silentMs = TimedCheck(&online);
    std::printf("silent peer: one check, %.0f ms (response limit %d ms); %s\n", silentMs,
                int(THelpsAll::ResponseTimeoutMs), online ? "ONLINE" : "offline");
    return allOnline && !online ? 0 : 1;
}
