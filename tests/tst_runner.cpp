// The command runner and its byte-to-line assembler. The commands run are the
// `emit` helper, which prints given bytes, sleeps and exits as told.
#include "tools/EmitCommand.h"
#include "platform/LineAssembler.h"
#include "platform/RunProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QPointer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {


// Records what a runner delivers and in which state.
struct TCollector
{
    // Tests a command runner and the assembler that turns its raw output bytes into display lines.
    // The assembler rows feed byte pieces through Feed, once as given and once a byte at a time,
    // and compare the lines delivered during the output with those Finish returns. The runner
    // tests start the emit helper or sh, gather each delivered line through TCollector's output
    // handler, and check RunAndWait's result, the exit status, the failure text and, through
    // ProcessExists, whether processes live on. Deleting a runner, even from inside its own wait
    // or output handler, must end the command's process tree without stalling the event loop. main
    // doubles as a helper program that keeps a command running until it is killed.
    QStringList lines;
    // Set once any delivery runs on a thread other than the application's main thread; it is never
    // cleared, so one stray delivery fails the check.
    bool offUiThread = false;
    // Set if the runner already reports itself stopped when a line arrives, which would mean lines
    // can outlast IsRunning.
    bool notRunningAtDelivery = false;
    // Holds the last sender that was not the runner itself; stays null while every delivery names
    // the runner.
    QObject *wrongSender = nullptr;

    void Attach(TRunProcess *runner)
    {
        // The handler captures this and the runner, so the collector and the runner must both
        // outlive every delivery; the tests keep the collector on the stack past any deletion of
        // the runner.
        runner->SetOnProcessOutput([this, runner](QObject *sender, const QString &output) {
            lines << output;
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                offUiThread = true;
            if (!runner->IsRunning())
                notRunningAtDelivery = true;
            if (sender != runner)
                wrongSender = sender;
        });
    }
};

} // namespace

class TstRunner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void assemble_data();
    void assemble();
    void assembleByteColumns();

    void freshRunnerIsIdle();
    void linesInOrderOnUiThread();
    void outputAcrossPauses();
    void standardErrorMerged();
    void exitCode_data();
    void exitCode();
    void invalidUtf8Replaced();
    void noShell();
    void quotedArguments_data();
    void quotedArguments();
    void standardInputIsAnOpenPipe();
    void timeoutLeavesCommandRunning();
    void noTimeLimit();
    void waitHandlesEventsWithoutSpinning();
    void commandNotStartable_data();
    void commandNotStartable();
    void failedStartsLeakNothing();
    void backgroundWriterReadToTheEnd();
    void endedBySignal_data();
    void endedBySignal();
    void failureText_data();
    void failureText();
    void destroyEndsTheWholeTree();
    void unkillableChildNeverBlocks();
    void treesEndedWhenTheProgramEnds();
    void parentDeathEndsTheCommand();
    void runnerRunsOneCommand();
    void destroyWhileRunningEndsCommand();
    void destroyFromInsideWait();
    void destroyFromOutputHandler();
    void showCommandInLog_data();
    void showCommandInLog();
    void floodArrivesWholeAndInOrder();
};

void TstRunner::assemble_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    // Lines returned by Feed calls while input is still coming; "atTheEnd" holds what Finish
    // returns for the bytes left pending.
    QTest::addColumn<QStringList>("lines");    // delivered while the output runs
    QTest::addColumn<QStringList>("atTheEnd"); // delivered when the output ends

    // U+FFFD, the replacement character that stands in for each byte that cannot be decoded.
    const QString r(QChar(0xFFFD));
    // The end column defaults to empty, so most rows only state the lines delivered during the
    // run.
    auto row = [](const char *name, QByteArrayList pieces, QStringList lines, QStringList end = {}) {
        QTest::newRow(name) << pieces << lines << end;
    };
    row("plain lines", {"one\ntwo\n"}, {"one", "two"});
    // CR moves the column back to 0 without clearing the line: X overwrites 'a' and "bc" stays,
    // giving "Xbc".
    row("CR overwrites the start", {"abc\rX\n"}, {"Xbc"});
    // Each CR rewinds to column 0, so "  5%" is overwritten by " 50%" and then by "100%"; only the
    // last state is delivered.
    row("progress counter", {"  5%\r 50%\r100%\n"}, {"100%"});
    row("tab at column 0", {"\tx\n"}, {"        x"});
    // A tab always adds eight columns rather than advancing to a tab stop: "abc" plus eight spaces
    // plus "x".
    row("tab at column 3 is still eight", {"abc\tx\n"}, {"abc        x"});
    // After CR the eight tab spaces overwrite "abcdefgh", X overwrites 'i', and "jk" survives,
    // giving eight spaces then "Xjk".
    row("tab overwrites after CR", {"abcdefghijk\r\tX\n"}, {"        Xjk"});
    row("backspace", {"ab\bX\n"}, {"aX"});
    row("backspace at column 0", {"\b\bab\n"}, {"ab"});
    row("backspace stops at column 0", {"a\b\b\bX\n"}, {"X"});
    // Backspace only moves the column left; it erases nothing, so "abc" stays whole when nothing
    // is written afterwards.
    row("backspace leaves the text", {"abc\b\b\n"}, {"abc"});
    // The length 6 is passed explicitly because the literal holds a NUL byte that would otherwise
    // end the array.
    row("NUL and BEL are spaces", {QByteArray("a\0b\ac\n", 6)}, {"a b c"});
    // Empty lines vanish, but leading spaces belong to the text, so " two" keeps its space.
    row("blank lines dropped", {"one\n\n\n two\n\n"}, {"one", " two"});
    row("CR LF endings", {"one\r\ntwo\r\n\r\n"}, {"one", "two"});
    row("a line of spaces is a line", {"   \n"}, {"   "});
    // Only the control bytes handled above are rewritten; an escape sequence passes through
    // unchanged.
    row("other control bytes kept", {"a\x1b[1mb\n"}, {"a\x1b[1mb"});
    row("markup is text", {"<b>bold</b>\n"}, {"<b>bold</b>"});
    // Lines may span pieces: "ab" waits until "c\n" completes "abc", and "d" waits for "e\n".
    row("piece ends inside a line", {"ab", "c\nd", "e\n"}, {"abc", "de"});
    row("piece ends inside CR LF", {"one\r", "\ntwo\r", "\n"}, {"one", "two"});
    row("piece ends inside a tab run", {"a\t", "b\n"}, {"a        b"});
    // The two bytes of é arrive in different pieces and must still decode to one character.
    row("utf-8 split inside a character", {"caf\xc3", "\xa9\n"}, {QString::fromUtf8("café")});
    // Columns count characters, not bytes, so one backspace steps back over the whole two-byte é.
    row("backspace removes a whole character", {"caf\xc3\xa9\bE\n"}, {"cafE"});
    row("CR overwrite by characters", {"\xc3\xa7\xc3\xa3o\rX\n"}, {QString::fromUtf8("Xão")});
    row("four-byte character", {"\xf0\x9f\x98\x80!\n"}, {QString::fromUtf8("\xf0\x9f\x98\x80!")});
    row("invalid byte replaced", {"a\xff" "b\n"}, {"a" + r + "b"});
    // Two bytes of an unfinished three-byte sequence become two replacement characters, one per
    // byte.
    row("truncated character replaced per byte", {"a\xe2\x82" "b\n"}, {"a" + r + r + "b"});
    row("overlong form replaced", {"\xc0\xaf\n"}, {r + r});
    row("encoded surrogate replaced", {"\xed\xa0\x80\n"}, {r + r + r});
    // A line feed cuts off a started character; its lone lead byte becomes a replacement and the
    // line still ends there.
    row("line feed inside a character", {"a\xc3\nb\n"}, {"a" + r, "b"});
    // A trailing partial line is held back during the run and only returned by Finish.
    row("last line without line feed", {"one\ntwo"}, {"one"}, {"two"});
    row("last line after CR", {"abc\rX"}, {}, {"Xbc"});
    row("unfinished character at the end", {"a\xc3"}, {}, {"a" + r});
    row("nothing pending at the end", {"one\n"}, {"one"});
    // A CR with no text after it leaves nothing for Finish to return.
    row("only a CR at the end", {"one\n\r"}, {"one"});
    row("empty output", {}, {});

    // Past the column limit a line goes on as the next line.
    const int max = int(TLineAssembler::MaxColumns);
    // A row of exactly the column limit, used to test wrapping at MaxColumns.
    const QByteArray full(max, 'x');
    // Reaching the limit right before a line feed yields one line, not an extra continuation line.
    row("line of exactly the limit", {full + "\n"}, {QString(full)});
    // Two limits' worth of text plus "yz" becomes three lines: two full ones and "yz".
    row("long line continues on the next", {full + full + "yz\n"}, {QString(full), QString(full), "yz"});
    // After the text wraps, a CR rewinds only to the start of the continuation line, so "abc\rX"
    // there gives "Xbc" and the full line is untouched.
    row("CR reaches back to the piece's start", {full + "abc\rX\n"}, {QString(full), "Xbc"});
    // max-1 'a's plus é fill exactly max columns, so é is not split across lines, and "b" starts
    // the next line.
    row("character at the limit stays whole", {QByteArray(max - 1, 'a') + "\xc3\xa9" "b\n"},
        {QString(max - 1, u'a') + QString::fromUtf8("\xc3\xa9"), "b"});
    // Three 'a's short of the limit, the tab's first three spaces fill the line and its other five
    // begin the next one before "b".
    row("tab across the limit", {QByteArray(max - 3, 'a') + "\tb\n"},
        {QString(max - 3, u'a') + "   ", "     b"});
    // Without any line feed, each full line is delivered as more input follows; the short "tail"
    // waits for Finish.
    row("no line feed at all", {full, full, "tail"}, {QString(full), QString(full)}, {"tail"});
    // A full line is delivered only once a further byte arrives; here that byte is an unfinished
    // character, so both the line and its replacement come from Finish.
    row("unfinished character after a full line", {full + "\xc3"}, {}, {QString(full), r});
}

void TstRunner::assemble()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, atTheEnd);

    // As given, then one byte at a time: the split never matters.
    for (const bool byteByByte : {false, true}) {
        // A fresh assembler for each pass keeps pending bytes and column state from leaking
        // between the two passes.
        TLineAssembler assembler;
        QStringList got;
        for (const QByteArray &piece : pieces) {
            if (byteByByte) {
                // Feeding single bytes splits every multi-byte character, CR LF pair and tab run
                // across calls, so the same expected lines prove the split never matters.
                for (char c : piece)
                    got << assembler.Feed(QByteArrayView(&c, 1));
            } else {
                got << assembler.Feed(piece);
            }
        }
        QCOMPARE(got, lines);
        QCOMPARE(assembler.Finish(), atTheEnd);
    }
}

void TstRunner::assembleByteColumns()
{
    // With a code-page decoder a column is one byte, whatever the bytes mean.
    TLineAssembler assembler([](QByteArrayView bytes) { return QString::fromLatin1(bytes); });
    // With the Latin-1 decoder each byte is one column: the backspace removes only the byte before
    // it, and the two bytes that were é in UTF-8 stay as two characters.
    QCOMPARE(assembler.Feed("caf\xe9\bE\n\xc3\xa9\r\n"), (QStringList{"cafE", QString::fromLatin1("\xc3\xa9")}));
    // A tab still adds eight spaces and the NUL becomes a trailing space, as with UTF-8.
    QCOMPARE(assembler.Feed(QByteArray("a\tb\0\n", 5)), QStringList{"a        b "});
    // Text without a line feed is held, so Feed returns nothing until Finish.
    QCOMPARE(assembler.Feed("tail"), QStringList{});
    QCOMPARE(assembler.Finish(), QStringList{"tail"});
}

void TstRunner::freshRunnerIsIdle()
{
    TRunProcess runner;
    QVERIFY(!runner.IsRunning());
    // A runner that has started nothing reports process id 0.
    QCOMPARE(runner.ProcessId(), 0);
    QVERIFY(!runner.Ended());
}

void TstRunner::linesInOrderOnUiThread()
{
    TRunProcess runner;
    TCollector c;
    c.Attach(&runner);
    // The blank line is dropped, the tab expands to eight spaces, and "three", written after a
    // pause without a line feed, still arrives when the output ends.
    runner.SetCommandLine(Emit({"--text", "one\n\n\ttwo\r\n", "--sleep-ms", "50", "--text", "three"}));
    QCOMPARE(runner.RunAndWait(10000), 0);
    QCOMPARE(c.lines, (QStringList{"one", "        two", "three"}));
    QVERIFY(!c.offUiThread);
    // Checks that the final, unterminated line is delivered before the runner reports it has
    // stopped.
    QVERIFY2(!c.notRunningAtDelivery, "IsRunning must stay true until every line is delivered");
    QCOMPARE(c.wrongSender, nullptr);
    QVERIFY(!runner.IsRunning());
    QVERIFY(runner.Ended());
    QCOMPARE(runner.ExitCode(), 0);
}

void TstRunner::outputAcrossPauses()
{
    TRunProcess runner;
    TCollector c;
    c.Attach(&runner);
    // The CR arrives 150 ms after "abc" and X another 150 ms later, so the overwrite must work
    // across separate reads to give "Xbc".
    runner.SetCommandLine(Emit({"--text", "ab", "--sleep-ms", "150", "--text", "c\r", "--sleep-ms", "150", "--text",
                                "X\n", "--line", "next"}));
    QCOMPARE(runner.RunAndWait(10000), 0);
    QCOMPARE(c.lines, (QStringList{"Xbc", "next"}));
}

void TstRunner::standardErrorMerged()
{
    TRunProcess runner;
    TCollector c;
    c.Attach(&runner);
    runner.SetCommandLine(Emit({"--line", "out 1", "--err-line", "err 1", "--line", "out 2", "--err-line", "err 2"}));
    QCOMPARE(runner.RunAndWait(10000), 0);
    // Standard error goes to the same handler, and the lines arrive in the order they were
    // written.
    QCOMPARE(c.lines, (QStringList{"out 1", "err 1", "out 2", "err 2"}));
}

void TstRunner::exitCode_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("255") << 255;
}

void TstRunner::exitCode()
{
    QFETCH(int, code);
    TRunProcess runner;
    runner.SetCommandLine(Emit({"--err-line", "failure text", "--exit", QString::number(code)}));
    // The wait's result says only whether the run ended.
    QCOMPARE(runner.RunAndWait(10000), 0);
    QCOMPARE(runner.ExitCode(), code);
    QVERIFY(!runner.Crashed());
}

void TstRunner::invalidUtf8Replaced()
{
    TRunProcess runner;
    TCollector c;
    c.Attach(&runner);
    runner.SetCommandLine(Emit({"--hex", "41ff42c3a90a" "6fc3"}));
    QCOMPARE(runner.RunAndWait(10000), 0);
    const QString r(QChar(0xFFFD));
#ifdef Q_OS_WIN
    QCOMPARE(c.lines.size(), 2);
#else
    // The expected lines show each undecodable byte replaced and an unfinished character at the
    // end replaced too; on Windows only the line count is checked.
    QCOMPARE(c.lines, (QStringList{"A" + r + QString::fromUtf8("Bé"), "o" + r}));
#endif
}

void TstRunner::noShell()
{
    // Shell syntax reaches the program as plain text.
    TRunProcess runner;
    TCollector c;
    c.Attach(&runner);
    // The command line is split into arguments without a shell: $HOME, ;, |, > and * arrive
    // literally, and the double quotes keep "a  b" as one argument with both spaces.
    runner.SetCommandLine(EmitPath() + QStringLiteral(" --line $HOME;echo|cat>x --line \"a  b\" --line *"));
    QCOMPARE(runner.RunAndWait(10000), 0);
    QCOMPARE(c.lines, (QStringList{"$HOME;echo|cat>x", "a  b", "*"}));
}

void TstRunner::quotedArguments_data()
{
    QTest::addColumn<QString>("argument");
    // Rows mix quotes, backslashes and a trailing backslash, which must survive QuoteArgument and
    // the split of the command line.
    QTest::newRow("quoted words") << R"(say "hi" twice)";
    QTest::newRow("one quote") << R"(")";
    QTest::newRow("two quotes") << R"("")";
    QTest::newRow("backslash and quote") << R"(a\"b)";
    QTest::newRow("trailing backslash and space") << R"(C:\Program Files\)";
    QTest::newRow("spaces") << "two  spaces";
    QTest::newRow("plain") << "amazon.com";
}

void TstRunner::quotedArguments()
{
    // The program and an argument come back whole from a quoted command
    // line, the program in a folder whose name holds quotes and spaces.
    QFETCH(QString, argument);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
#ifdef Q_OS_WIN
    // Windows file names cannot hold double quotes, so the Windows folder uses single quotes
    // instead.
    const QString folder = dir.filePath(QStringLiteral("a 'quoted' folder"));
#else
    const QString folder = dir.filePath(QStringLiteral("a \"quoted\" folder"));
#endif
    QVERIFY(QDir().mkpath(folder));
    const QString program = QDir(folder).filePath(QFileInfo(EmitPath()).fileName());
    // The helper is copied into the awkward folder so the program path itself needs quoting.
    QVERIFY(QFile::copy(EmitPath(), program));
    TRunProcess runner;
    TCollector c;
    c.Attach(&runner);
    runner.SetCommandLine(TRunProcess::QuoteArgument(program) + QStringLiteral(" --line ") +
                          TRunProcess::QuoteArgument(argument));
    QCOMPARE(runner.RunAndWait(10000), 0);
    // The argument must come back as exactly one line equal to what was quoted.
    QCOMPARE(c.lines, QStringList{argument});
}

void TstRunner::standardInputIsAnOpenPipe()
{
#ifdef Q_OS_WIN
    QSKIP("probed on POSIX only");
#endif
    TRunProcess runner;
    TCollector c;
    c.Attach(&runner);
    runner.SetCommandLine(Emit({"--probe-stdin", "300"}));
    QCOMPARE(runner.RunAndWait(10000), 0);
    // The helper reports how its standard input looks; the runner is expected to give it an open
    // pipe.
    QCOMPARE(c.lines, QStringList{"stdin: open pipe"});
}

void TstRunner::timeoutLeavesCommandRunning()
{
    TRunProcess runner;
    TCollector c;
    c.Attach(&runner);
    // The spy waits for the command's real end after RunAndWait has already returned.
    QSignalSpy ended(&runner, &TRunProcess::ended);
    runner.SetCommandLine(Emit({"--line", "early", "--sleep-ms", "1500", "--line", "late", "--exit", "4"}));
    QElapsedTimer clock;
    clock.start();
    // A 300 ms limit against a 1500 ms sleep: RunAndWait returns 1 and leaves the command running.
    QCOMPARE(runner.RunAndWait(300), 1);
    QVERIFY2(clock.elapsed() >= 300, "the limit is a minimum");
    QVERIFY(runner.IsRunning());
    QVERIFY(ProcessExists(runner.ProcessId()));
    // Lines keep arriving through the event loop after the wait has returned, so "early" may only
    // show up here.
    QTRY_COMPARE_WITH_TIMEOUT(c.lines, QStringList{"early"}, 5000);

    // The command goes on and its later lines still arrive.
    QVERIFY(ended.wait(10000));
    QCOMPARE(c.lines, (QStringList{"early", "late"}));
    QVERIFY(!runner.IsRunning());
    // The exit code is recorded even though the end came after RunAndWait returned.
    QCOMPARE(runner.ExitCode(), 4);
    QVERIFY(!c.notRunningAtDelivery);
}

void TstRunner::noTimeLimit()
{
    TRunProcess runner;
    runner.SetCommandLine(Emit({"--sleep-ms", "400"}));
    QElapsedTimer clock;
    clock.start();
    // A limit of 0 means no limit: the call waits out the whole 400 ms sleep and returns 0; 350
    // leaves a margin for timer granularity.
    QCOMPARE(runner.RunAndWait(0), 0);
    QVERIFY(clock.elapsed() >= 350);
}

void TstRunner::waitHandlesEventsWithoutSpinning()
{
    // The wait is an event loop: timers tick inside it, and it sleeps between
    // events instead of polling.
    TRunProcess runner;
    runner.SetCommandLine(Emit({"--sleep-ms", "800"}));
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // A 20 ms timer over an 800 ms wait could tick about 40 times; at least 10 ticks proves events
    // are handled inside the wait.
    timer.start(20);
#ifndef _WIN32
    rusage before = {};
    ::getrusage(RUSAGE_SELF, &before);
#endif
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runner.RunAndWait(10000), 0);
    QVERIFY2(ticks >= 10, qPrintable(QStringLiteral("only %1 timer ticks inside the wait").arg(ticks)));
#ifndef _WIN32
    const qint64 wall = clock.elapsed();
    rusage after = {};
    ::getrusage(RUSAGE_SELF, &after);
    auto ms = [](const timeval &t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    // User plus system CPU time in milliseconds spent by this process across the wait.
    const qint64 cpu = ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
    // CPU time must stay under half the wall time, which a busy polling loop would exceed.
    QVERIFY2(cpu * 2 < wall, qPrintable(QStringLiteral("%1 ms of CPU in a %2 ms wait").arg(cpu).arg(wall)));
#endif
}

void TstRunner::commandNotStartable_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("code");
    // Rows with code 2 expect the "not installed" text, rows with code 13 the "permission denied"
    // text; an empty command line counts as a missing program.
    QTest::newRow("missing path") << QStringLiteral("/nonexistent/dir/quillmar-no-such-program --x")
                                  << QStringLiteral("/nonexistent/dir/quillmar-no-such-program") << 2;
    QTest::newRow("missing program") << QStringLiteral("quillmar-no-such-program-42 -a")
                                     << QStringLiteral("quillmar-no-such-program-42") << 2;
    QTest::newRow("empty") << QString() << QString() << 2;
#ifndef Q_OS_WIN
    // A source file has no execute permission, and /tmp is a folder, so both fail to start with
    // code 13.
    QTest::newRow("not executable") << QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/../tst_runner.cpp")
                                    << QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/../tst_runner.cpp") << 13;
    QTest::newRow("a folder") << QStringLiteral("/tmp") << QStringLiteral("/tmp") << 13;
#endif
}

void TstRunner::commandNotStartable()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, program);
    QFETCH(int, code);
    TRunProcess runner;
    TCollector c;
    c.Attach(&runner);
    runner.SetCommandLine(commandLine);
    QString message;
    // A start that fails throws ERunProcessError from RunAndWait instead of returning a result.
    try {
        runner.RunAndWait(5000);
        QFAIL("no error raised");
    } catch (const ERunProcessError &e) {
        message = e.Message();
    }
    // The program's name, the system's error code and its text.
    QVERIFY2(message.contains(QLatin1Char('"') + program + QLatin1Char('"')), qPrintable(message));
    // The error code must appear preceded by a space and followed by a comma in the message.
    QVERIFY2(message.contains(QStringLiteral(" %1,").arg(code)), qPrintable(message));
#ifndef Q_OS_WIN
    // In pt-BR whatever the locale.
    QVERIFY2(message.endsWith(code == 2 ? QStringLiteral("o programa não está instalado neste sistema")
                                        : QStringLiteral("permissão negada")),
             qPrintable(message));
#endif
    QVERIFY(!runner.IsRunning());
    // Processing pending events first proves no output is delivered later for a command that never
    // started.
    QCoreApplication::processEvents();
    QCOMPARE(c.lines, QStringList());
}

void TstRunner::failedStartsLeakNothing()
{
#ifndef Q_OS_LINUX
    QSKIP("counts /proc/self/fd");
#else
    // Counts this process's open file descriptors by listing /proc/self/fd.
    auto openDescriptors = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size(); };
    // One start first, so whatever is made once per process exists already.
    for (const QString &line : {QStringLiteral("quillmar-no-such-program-42"), QStringLiteral("/tmp")}) {
        TRunProcess first;
        first.SetCommandLine(line);
        // Both failure kinds, a missing program and a folder, are tried once before counting.
        QVERIFY_THROWS_EXCEPTION(ERunProcessError, first.RunAndWait(1000));
    }
    const qsizetype before = openDescriptors();
    // 200 failed starts alternate between the two kinds; any descriptor kept per failure would
    // raise the count.
    for (int i = 0; i < 200; ++i) {
        TRunProcess runner;
        runner.SetCommandLine(i % 2 ? QStringLiteral("quillmar-no-such-program-42 -n 1") : QStringLiteral("/tmp"));
        QVERIFY_THROWS_EXCEPTION(ERunProcessError, runner.RunAndWait(1000));
    }
    QCOMPARE(openDescriptors(), before);
#endif
}

void TstRunner::backgroundWriterReadToTheEnd()
{
#ifdef Q_OS_WIN
    QSKIP("uses sh");
#endif
    // The command itself ends at once; a child it left behind still writes.
    TRunProcess runner;
    TCollector c;
    c.Attach(&runner);
    // The shell exits at once, but the backgrounded subshell keeps the output pipe open and writes
    // "late" 0.4 s later.
    runner.SetCommandLine(QStringLiteral("sh -c \"(sleep 0.4; echo late) & echo early\""));
    QCOMPARE(runner.RunAndWait(10000), 0);
    QCOMPARE(c.lines, (QStringList{"early", "late"}));
    // The runner stays running until the last writer closes the pipe, not just until its own
    // process exits.
    QVERIFY2(!c.notRunningAtDelivery, "IsRunning must stay true until every writer has closed the output");
    QVERIFY(runner.Status().Success());
}

void TstRunner::endedBySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("KILL") << 9;
    QTest::newRow("TERM") << 15;
    QTest::newRow("SEGV") << 11;
}

void TstRunner::endedBySignal()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX signals");
#endif
    QFETCH(int, signal);
    TRunProcess runner;
    runner.SetCommandLine(Emit({"--line", "before", "--raise", QString::number(signal)}));
    QCOMPARE(runner.RunAndWait(10000), 0);
    QVERIFY(runner.Crashed());
    QVERIFY(runner.Status().Signalled);
    QCOMPARE(runner.Status().Signal, signal);
    // A command ended by a signal gets failure text naming the signal number.
    QCOMPARE(runner.FailureText(), QStringLiteral("Failed! (signal %1)").arg(signal));
}

void TstRunner::failureText_data()
{
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<int>("signal");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("exit 1") << false << 0 << quint32(1) << "Failed! (exit code 1)";
    QTest::newRow("exit 255") << false << 0 << quint32(255) << "Failed! (exit code 255)";
    // The rows show codes up to 0x7FFFFFFF printed in decimal and codes from 0x80000000 upward
    // printed in hex.
    QTest::newRow("largest decimal") << false << 0 << quint32(0x7FFFFFFF) << "Failed! (exit code 2147483647)";
    QTest::newRow("first hex") << false << 0 << quint32(0x80000000) << "Failed! (exit code 0x80000000)";
    QTest::newRow("access violation") << false << 0 << quint32(0xC0000005) << "Failed! (exit code 0xC0000005)";
    QTest::newRow("ctrl-c") << false << 0 << quint32(0xC000013A) << "Failed! (exit code 0xC000013A)";
    QTest::newRow("signal 9") << true << 9 << quint32(0) << "Failed! (signal 9)";
}

void TstRunner::failureText()
{
    QFETCH(bool, signalled);
    QFETCH(int, signal);
    QFETCH(quint32, code);
    QFETCH(QString, text);
    TExitStatus status;
    status.Signalled = signalled;
    status.Signal = signal;
    status.Code = code;
    // FailureText is a free function on a hand-built status, so no process is needed; none of
    // these statuses counts as Success.
    QCOMPARE(QString::fromStdString(FailureText(status)), text);
    QVERIFY(!status.Success());
}

void TstRunner::destroyEndsTheWholeTree()
{
#ifdef Q_OS_WIN
    QSKIP("uses sh");
#endif
    // The command's own child must end with it; it holds the output open.
    auto *runner = new TRunProcess;
    TCollector c;
    c.Attach(runner);
    // $! prints the background sleep's process id as the first output line; wait keeps the shell
    // and its output open.
    runner->SetCommandLine(QStringLiteral("sh -c \"sleep 60 & echo $!; wait\""));
    QCOMPARE(runner->RunAndWait(300), 1);
    QTRY_COMPARE_WITH_TIMEOUT(c.lines.size(), 1, 5000);
    const qint64 child = runner->ProcessId();
    // The grandchild's id is read back from the delivered line.
    const qint64 grandchild = c.lines.first().toLongLong();
    QVERIFY(grandchild > 0);
    QVERIFY(ProcessExists(grandchild));
    delete runner;
    // Deleting the runner must end both the shell and the sleep it started.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(child) && !ProcessExists(grandchild), 5000);
}

void TstRunner::unkillableChildNeverBlocks()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX signals");
#endif
    // The command ignores the request to end; only the forced end stops it.
    auto *runner = new TRunProcess;
    TCollector c;
    c.Attach(runner);
    // The command ignores the request to end, so only the forced end stops it.
    runner->SetCommandLine(Emit({"--ignore-term", "1", "--line", "ready", "--sleep-ms", "60000"}));
    QCOMPARE(runner->RunAndWait(200), 1);
    QTRY_COMPARE_WITH_TIMEOUT(c.lines, QStringList{"ready"}, 5000);
    const qint64 pid = runner->ProcessId();

    QElapsedTimer gap;
    qint64 longest = 0;
    int ticks = 0;
    QTimer beat;
    // A precise 10 ms beat measures how long the UI thread ever goes without handling events.
    beat.setTimerType(Qt::PreciseTimer);
    connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.restart());
        ++ticks;
    });
    beat.start(10);
    gap.start();
    delete runner;
    // The destructor did not wait for the end it asked for.
    QVERIFY(ProcessExists(pid));
    const int ticksAtDelete = ticks;
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(pid), 5000);
    beat.stop();
    // The UI thread kept answering all the while the command resisted.
    QVERIFY2(ticks - ticksAtDelete >= 10, qPrintable(QStringLiteral("%1 ticks").arg(ticks - ticksAtDelete)));
    qInfo("longest pause of the UI thread while the command was ended: %lld ms", longest);
}

void TstRunner::treesEndedWhenTheProgramEnds()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX signals");
#endif
    // What the program does last: trees still running or still being ended
    // are forced to end before it exits.
    auto *stubborn = new TRunProcess;
    stubborn->SetCommandLine(Emit({"--ignore-term", "1", "--sleep-ms", "60000"}));
    // A 100 ms limit leaves the command running when RunAndWait returns 1.
    QCOMPARE(stubborn->RunAndWait(100), 1);
    const qint64 released = stubborn->ProcessId();
    // Deleting the runner asks the command to end, but it ignores that and keeps running.
    delete stubborn;

    TRunProcess running;
    running.SetCommandLine(Emit({"--ignore-term", "1", "--sleep-ms", "60000"}));
    QCOMPARE(running.RunAndWait(100), 1);
    const qint64 live = running.ProcessId();

    // EndAllTrees forces both the released command and the one still owned by a runner to end.
    TRunProcess::EndAllTrees();
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(released) && !ProcessExists(live), 2000);
}

void TstRunner::parentDeathEndsTheCommand()
{
#ifndef Q_OS_LINUX
    QSKIP("Linux parent-death signal");
#else
    // A program killed outright cannot end anything itself.
    QProcess program;
    // Starts this test binary in its --run-until-killed mode; it prints its command's process id
    // and keeps running.
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run-until-killed")});
    QVERIFY(program.waitForReadyRead(10000));
    const qint64 pid = program.readLine().trimmed().toLongLong();
    QVERIFY(pid > 0);
    QVERIFY(ProcessExists(pid));
    ::kill(pid_t(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(pid), 5000);
#endif
}

void TstRunner::runnerRunsOneCommand()
{
    TRunProcess runner;
    runner.SetCommandLine(Emit({"--exit", "0"}));
    QCOMPARE(runner.RunAndWait(10000), 0);
    // A second RunAndWait on the same runner starts nothing and returns -1.
    QCOMPARE(runner.RunAndWait(10000), -1);
}

void TstRunner::destroyWhileRunningEndsCommand()
{
    auto *runner = new TRunProcess;
    TCollector c;
    c.Attach(runner);
    runner->SetCommandLine(Emit({"--line", "first", "--sleep-ms", "300", "--line", "second", "--sleep-ms", "30000"}));
    // After 100 ms "first" is written and "second" is still 300 ms away.
    QCOMPARE(runner->RunAndWait(100), 1);
    const qint64 pid = runner->ProcessId();
    QVERIFY(pid > 0);
    QVERIFY(ProcessExists(pid));
    delete runner;
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(pid), 5000);
    // Nothing of the ended command arrives afterwards.
    const QStringList before = c.lines;
    // Waits past the moment "second" would have been written, to check that no line comes after
    // the delete.
    QTest::qWait(600);
    QCOMPARE(c.lines, before);
}

void TstRunner::destroyFromInsideWait()
{
    // A second action started from inside the wait replaces (destroys) the
    // runner that the wait belongs to.
    QPointer<TRunProcess> runner = new TRunProcess;
    runner->SetCommandLine(Emit({"--line", "first", "--sleep-ms", "30000"}));
    qint64 pid = 0;
    // The timer fires inside RunAndWait's event loop and deletes the runner there.
    QTimer::singleShot(300, [&] {
        pid = runner->ProcessId();
        delete runner.data();
    });
    QElapsedTimer clock;
    clock.start();
    // The wait returns -1 soon after its runner is destroyed rather than waiting out the 20 s
    // limit.
    QCOMPARE(runner->RunAndWait(20000), -1);
    QVERIFY(clock.elapsed() < 15000);
    QVERIFY(runner.isNull());
    QVERIFY(pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(pid), 5000);
}

void TstRunner::destroyFromOutputHandler()
{
    QPointer<TRunProcess> runner = new TRunProcess;
    QStringList lines;
    runner->SetOnProcessOutput([&](QObject *, const QString &line) {
        lines << line;
        // The runner is deleted during the first delivery; "b" and "c", written in the same burst,
        // must then never reach the handler.
        delete runner.data();
    });
    runner->SetCommandLine(Emit({"--text", "a\nb\nc\n", "--sleep-ms", "30000"}));
    QCOMPARE(runner->RunAndWait(20000), -1);
    QTest::qWait(200);
    QCOMPARE(lines, QStringList{"a"});
}

void TstRunner::showCommandInLog_data()
{
    QTest::addColumn<bool>("show");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("logged");
    QTest::newRow("on, category asked for") << true << "quillmar.runner.debug=true" << true;
    QTest::newRow("on, category at its default") << true << QString() << false;
    QTest::newRow("off, category asked for") << false << "quillmar.runner.debug=true" << false;
}

namespace {
QStringList g_runnerLog;
void RecordRunnerLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Keeps only debug messages of the quillmar.runner category and drops everything else.
    if (type == QtDebugMsg && qstrcmp(context.category, "quillmar.runner") == 0)
        g_runnerLog.append(message);
}
} // namespace

void TstRunner::showCommandInLog()
{
#ifdef Q_OS_WIN
    QSKIP("the debugger's output is not captured here");
#else
    QFETCH(bool, show);
    QFETCH(QString, rules);
    QFETCH(bool, logged);
    // What QT_LOGGING_RULES would set; empty leaves the category's default.
    QLoggingCategory::setFilterRules(rules);
    g_runnerLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordRunnerLog);

    TRunProcess runner;
    const QString command = Emit({"--line", "x y", "--exit", "0"});
    runner.SetCommandLine(command);
    runner.SetShowCommandInLog(show);
    const int result = runner.RunAndWait(10000);

    // The handler and rules are restored before the checks, because a failed QCOMPARE returns from
    // the function at once.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(result, 0);
    // Only the row with the switch on and the category enabled logs, and it logs exactly one line.
    QCOMPARE(g_runnerLog, logged ? QStringList{"DEBUG: Executing: " + command} : QStringList());
#endif
}

void TstRunner::floodArrivesWholeAndInOrder()
{
    constexpr int Count = 100000;
    TRunProcess runner;
    int received = 0;
    int firstBad = -1;
    runner.SetOnProcessOutput([&](QObject *, const QString &line) {
        ++received;
        // Each line must have the expected fixed length and carry its 1-based sequence number at
        // columns 6 to 13; firstBad records the first line that does not.
        if (firstBad < 0 && (line.size() != 59 || line.mid(6, 8).toInt() != received))
            firstBad = received;
    });
    runner.SetCommandLine(Emit({"--flood", QString::number(Count)}));
    // With no time limit the wait lasts until all 100000 lines have been delivered.
    QCOMPARE(runner.RunAndWait(0), 0);
    QCOMPARE(firstBad, -1);
    QCOMPARE(received, Count);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Helper mode for parentDeathEndsTheCommand; any other arguments run the tests.
    if (argc > 1 && qstrcmp(argv[1], "--run-until-killed") == 0) {
        // A program with a command running, for the test to kill.
        TRunProcess runner;
        runner.SetCommandLine(Emit({"--sleep-ms", "60000"}));
        // A 1 ms limit returns at once with the command still running.
        runner.RunAndWait(1);
        std::printf("%lld\n", static_cast<long long>(runner.ProcessId()));
        std::fflush(stdout);
        // Runs the event loop until the test kills this process.
        return app.exec();
    }
    TstRunner test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_runner.moc"
