// Output flood benchmark: a command's output pours into the network page's
// output panel while a 5 ms beat on the UI thread measures its longest pause.
// Cases (QUILLMAR_BENCH_CASES picks some, comma-separated):
//   lines     QUILLMAR_BENCH_LINES numbered lines of 60 bytes (default
//             200,000), every one checked in order; beside it, cat of the
//             same bytes to /dev/null
//   longline  one line of 1 MiB
//   nolf      50 MiB without a line feed
//   endless   a command that never stops (QUILLMAR_BENCH_ENDLESS_S seconds,
//             default 10), then the next action ends it
//   scripts   QUILLMAR_BENCH_LINES lines of valid UTF-8 (default 200,000),
//             each with words of twelve scripts, every one checked in order
//   random    20 MiB of random bytes, as `cat /dev/urandom` gives
// Each reports its time, the longest UI pause, the panel's lines and the
// process's resident memory. The commands are the tests' helper program
// `emit`.
#include "network/Network.Settings.h"
#include "platform/Application.h"
#include "platform/Drawing.h"
#include "platform/Memo.h"
#include "platform/RunProcess.h"
#include "views/Main.View.h"
#include "views/Widgets.View.h"

#include "tests/tools/EmitCommand.h"
#include "tests/tools/WindowTest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

qint64 StatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

struct TRun
{
    qint64 ms = 0;
    qint64 longestPause = 0;
    qint64 rssKb = 0;
};

// Runs a command from the "Interfaces" button until it has ended (or for
// `limitMs`), beating every 5 ms.
TRun Run(const QString &command, qint64 limitMs = -1)
{
    TNetwork_Settings::SetCommandTable(TCommandTable{{ntComputerInfo, command}, {ntShowArpTable, QStringLiteral("true")}});
    TRun run;
    QElapsedTimer gap;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] { run.longestPause = std::max(run.longestPause, gap.restart()); });
    QElapsedTimer clock;
    clock.start();
    gap.start();
    beat.start(5);
    if (limitMs > 0) {
        QTimer::singleShot(limitMs, [] { FormMain->BtnTabelaEnderecoClick(); });
        FormMain->BtnDataNetworkClick();
        while (clock.elapsed() < limitMs + 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } else {
        FormMain->BtnDataNetworkClick();
        while (TNetwork_Settings::FProcess && TNetwork_Settings::FProcess->IsRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    run.ms = clock.elapsed();
    // The panel's last change has been drawn.
    const qint64 settle = clock.elapsed();
    while (clock.elapsed() < settle + 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    beat.stop();
    run.rssKb = StatusKb("VmRSS:");
    return run;
}

void Line(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// QUILLMAR_BENCH_LINES, default 200,000.
int BenchLines()
{
    const int lines = qEnvironmentVariableIntValue("QUILLMAR_BENCH_LINES");
    return lines > 0 ? lines : 200000;
}

bool CaseLines()
{
    const int count = BenchLines();
    // The same bytes through cat to /dev/null, for scale.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("flood.txt"));
    {
        QProcess make;
        make.setStandardOutputFile(file);
        make.start(EmitPath(), {QStringLiteral("--flood"), QString::number(count)});
        make.waitForFinished(60000);
    }
    QElapsedTimer catClock;
    catClock.start();
    {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start(QStringLiteral("cat"), {file});
        cat.waitForFinished(60000);
    }
    const qint64 catMs = catClock.elapsed();

    const TRun run = Run(Emit({QStringLiteral("--flood"), QString::number(count)}));
    QStringList lines = FormMain->MemoResultCMD()->Lines();
    lines.removeAll(QString());
    lines.removeAll(QStringLiteral("Success!"));
    bool inOrder = lines.size() == count;
    for (int i = 0; inOrder && i < count; ++i)
        inOrder = lines[i].mid(6, 8).toInt() == i + 1;
    std::printf("lines: %d lines of 60 bytes in %lld ms (%.0f lines/s); longest UI pause %lld ms; %s; "
                "RSS %lld MB; cat of the same bytes to /dev/null: %lld ms\n",
                count, run.ms, count * 1000.0 / std::max<qint64>(1, run.ms), run.longestPause,
                inOrder ? "every line in order" : "LINES MISSING OR OUT OF ORDER", run.rssKb / 1024, catMs);
    std::fflush(stdout);
    return inOrder && run.longestPause <= 100;
}

bool CaseScripts()
{
    const int count = BenchLines();
    const TRun run = Run(Emit({QStringLiteral("--scripts"), QString::number(count)}));
    TMemo *panel = FormMain->MemoResultCMD();
    QStringList lines = panel->Lines();
    lines.removeAll(QString());
    lines.removeAll(QStringLiteral("Success!"));
    // The panel keeps the last lines of a long output.
    const qint64 dropped = panel->DroppedLines();
    bool inOrder = lines.size() + dropped == count;
    for (qsizetype i = 0; inOrder && i < lines.size(); ++i)
        inOrder = lines[i].left(8).toLongLong() == dropped + i + 1;
    std::printf("scripts: %d lines in twelve scripts in %lld ms (%.0f lines/s); longest UI pause %lld ms; %s; "
                "panel %d lines, %lld dropped; RSS %lld MB\n",
                count, run.ms, count * 1000.0 / std::max<qint64>(1, run.ms), run.longestPause,
                inOrder ? "every line in order" : "LINES MISSING OR OUT OF ORDER", panel->LineCount(),
                static_cast<long long>(dropped), run.rssKb / 1024);
    std::fflush(stdout);
    return inOrder && run.longestPause <= 100;
}

bool CaseBytes(const char *name, const QStringList &args, qint64 bytes)
{
    const qint64 before = StatusKb("VmRSS:");
    const TRun run = Run(Emit(args));
    TMemo *panel = FormMain->MemoResultCMD();
    qint64 longest = 0;
    for (const QString &line : panel->Lines())
        longest = std::max<qint64>(longest, line.size());
    std::printf("%s: %lld bytes in %lld ms; longest UI pause %lld ms; panel %d lines (longest %lld characters), "
                "%lld dropped; RSS %lld MB (before %lld MB)\n",
                name, bytes, run.ms, run.longestPause, panel->LineCount(), longest,
                static_cast<long long>(panel->DroppedLines()), run.rssKb / 1024, before / 1024);
    std::fflush(stdout);
    return run.longestPause <= 100;
}

bool CaseEndless()
{
    const int seconds = qEnvironmentVariableIntValue("QUILLMAR_BENCH_ENDLESS_S") > 0
                            ? qEnvironmentVariableIntValue("QUILLMAR_BENCH_ENDLESS_S")
                            : 10;
    TMemo *panel = FormMain->MemoResultCMD();
    qint64 lines = 0;
    qint64 dropped = 0;
    qint64 peakRss = 0;
    QTimer sample;
    // Sampled while the command runs (the next action clears the panel).
    QObject::connect(&sample, &QTimer::timeout, [&] {
        if (panel->DroppedLines() + panel->LineCount() >= dropped + lines) {
            lines = panel->LineCount();
            dropped = panel->DroppedLines();
        }
        peakRss = std::max(peakRss, StatusKb("VmRSS:"));
    });
    sample.start(250);
    const TRun run = Run(Emit({QStringLiteral("--repeat-line"), QStringLiteral("y")}), seconds * 1000);
    sample.stop();
    std::printf("endless: %d s of output; longest UI pause %lld ms; panel %lld lines, %lld dropped "
                "(%.0f lines/s); peak RSS %lld MB\n",
                seconds, run.longestPause, lines, dropped, (lines + dropped) / double(seconds), peakRss / 1024);
    std::fflush(stdout);
    return run.longestPause <= 100;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawn as the program draws: in software, on the UI thread.
    Drawing::UseSoftwareDrawing();
    QApplication toolkit(argc, argv);
    // Offline: the start-up check fails at once.
    PointConnectivityOffline();
    TApplication app;
    app.SetErrorBoxHandler([](const QString &t) { std::fprintf(stderr, "error box: %s\n", qPrintable(t)); });
    app.SetMessageBoxHandler([](const QString &t) { std::fprintf(stderr, "message box: %s\n", qPrintable(t)); });
    app.CreateForm(FormMain);
    app.CreateForm(FormWidgets);
    app.CreateForms();
    app.SetMainForm(FormMain);
    FormMain->Show();
    FormMain->BtnInfosRedeClick();
    // The window at rest: the start-up's offline message has gone.
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < 6000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const QStringList cases = qEnvironmentVariable("QUILLMAR_BENCH_CASES", QStringLiteral("lines,longline,nolf,endless,scripts,random"))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool ok = true;
    for (const QString &c : cases) {
        if (c == QLatin1String("lines"))
            ok = CaseLines() && ok;
        else if (c == QLatin1String("longline"))
            ok = CaseBytes("1 MiB line", {"--run", "1048576", "--hex", "0a"}, 1048577) && ok;
        else if (c == QLatin1String("nolf"))
            ok = CaseBytes("50 MiB without a line feed", {"--run", "52428800"}, 52428800) && ok;
        else if (c == QLatin1String("endless"))
            ok = CaseEndless() && ok;
        else if (c == QLatin1String("scripts"))
            ok = CaseScripts() && ok;
        else if (c == QLatin1String("random"))
            ok = CaseBytes("20 MiB of random bytes", {"--random", "20971520"}, 20971520) && ok;
    }
    Line(ok ? "target met: every UI pause under 100 ms" : "TARGET MISSED");
    TNetwork_Settings::ReleaseProcess();
    return ok ? 0 : 1;
}
