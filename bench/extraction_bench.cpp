// Speed result extraction benchmark: one extraction of a 5 Mi-character page
// (10 MB as UTF-16, the elements at its end, so the whole page is read)
// against one memchr pass over the same bytes, the floor. Runs alternate
// between the two; the medians and their ratio are printed with the target,
// and the program exits non-zero when the ratio is above it.
//
//   build/bench/extraction_bench   # QUILLMAR_BENCH_RUNS=N pairs, default 201
#include "Measure.h"

#include "speedtest/SpeedTestData.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double TargetRatio = 5.0;
constexpr double GoalRatio = 3.0;

// Filler markup, then a measured page's elements.
QString BenchmarkPage()
{
    QString page;
    const QString filler = QStringLiteral("<div class=\"row\"><span class=\"cell\">lorem ipsum 1234</span></div>\n");
    page.reserve(5 * 1024 * 1024 + 1024);
    while (page.size() < 5 * 1024 * 1024)
        page += filler;
    page += QStringLiteral("<div class=\"speed-results-container\"><div id=\"speed-value\">100</div>"
                           "<div id=\"speed-units\">Mbps</div><span id=\"latency-value\">9</span>"
                           "<span id=\"bufferbloat-value\">12</span><div id=\"upload-value\">0</div></div>"
                           "<span id=\"user-isp\">Acme Telecom</span><span id=\"user-ip\">203.0.113.7</span>"
                           "<span id=\"user-location\">Recife, BR</span>"
                           "<span id=\"server-locations\">Fortaleza, BR</span>");
    return page;
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    const int runs = qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS")
                         : 201;
    const QString page = BenchmarkPage();
    const size_t bytes = size_t(page.size()) * sizeof(QChar);
    // The first call compiles the pattern; it is not timed.
    TSpeedTestData data = ExtractSpeedTestDataFrom(page);
    std::vector<double> floorMs, extractionMs;
    const void *found = nullptr;
    for (int i = 0; i < runs; ++i) {
        qint64 start = Measure::NowNs();
        found = std::memchr(page.constData(), 0x01, bytes);
        floorMs.push_back((Measure::NowNs() - start) / 1e6);
        start = Measure::NowNs();
        data = ExtractSpeedTestDataFrom(page);
        extractionMs.push_back((Measure::NowNs() - start) / 1e6);
    }
    if (found || data.UploadValue != QLatin1String("2") || data.UnloadedLatency != QLatin1String("9")) {
        std::fprintf(stderr, "extraction_bench: wrong result\n");
        return 2;
    }
    const double floor = Median(floorMs);
    const double extraction = Median(extractionMs);
    const double ratio = extraction / floor;
    std::printf("extraction %.3f ms, memchr floor %.3f ms (medians of %d): %.1fx; target <= %.0fx (goal %.0fx): %s\n",
                extraction, floor, runs, ratio, TargetRatio, GoalRatio, ratio <= TargetRatio ? "met" : "MISSED");
    return ratio <= TargetRatio ? 0 : 1;
}
