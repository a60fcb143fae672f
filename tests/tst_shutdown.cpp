// How the program ends: closed from its title bar, ended by SIGTERM, SIGINT
// or SIGHUP, or killed outright, while a command runs. The program runs in a
// child process started the way the program's entry starts it (engine object,
// run folder, application object, windows); the test then looks for any
// process of the command and any run folder left in the temporary folder.
#include "tools/EmitCommand.h"
#include "app/Forms.h"
#include "config/Main.Settings.h"
#include "network/Network.Settings.h"
#include "platform/Application.h"
#include "platform/RunFolder.h"
#include "platform/RunProcess.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Report.View.h"
#include "views/Widgets.View.h"

#include "tools/LoopbackHttpServer.h"

#include "tools/Patience.h"
#include "tools/WindowTest.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#ifndef _WIN32
#include <csignal>
#endif

namespace {

constexpr const char *ModeVariable = "QUILLMAR_TST_SHUTDOWN_MODE";
constexpr const char *CommandVariable = "QUILLMAR_TST_SHUTDOWN_COMMAND";

// The program with the test's command behind "Testes de PING AMAZON".
// Modes: "run" (press it and keep running), "close" (press it, then close
// from the title bar inside the command's wait), "start" (start and end at
// once, nothing pressed), "verdict" and "verdict-close" (the first show's
// check, and the report's verdict when QUILLMAR_TST_SHUTDOWN_REPORT is set,
// waiting on a peer that never answers; the latter then closes from the
// title bar), "measure" (the program's own start, online: it says which
// measuring process it started and keeps it from reading out).
int ProgramChild(int argc, char **argv)
{
    const QByteArray mode = qgetenv(ModeVariable);
    TGlobalCEFApp::SetProcessArguments(argc, argv);
    CreateGlobalCEFApp();
    int exitCode = 3;
    if (GlobalCEFApp->StartMainProcess()) {
        QApplication toolkit(argc, argv);
        {
            TApplication app;
            app.SetErrorBoxHandler([](const QString &t) { std::fprintf(stderr, "error box: %s\n", qPrintable(t)); });
            app.SetMessageBoxHandler([](const QString &t) { std::fprintf(stderr, "message: %s\n", qPrintable(t)); });
            std::printf("run %s\n", qgetenv("XDG_CACHE_HOME").constData());
            std::fflush(stdout);
            if (mode == "start") {
                exitCode = 0;
            } else if (mode == "measure") {
                RegisterForms(app);
                app.CreateForms();
                app.MainForm()->Show();
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, [&poll] {
                    const qint64 engine = FormBrowser ? FormBrowser->FMXChromium1->EngineProcessId() : 0;
                    if (engine <= 0)
                        return;
                    poll.stop();
                    FormBrowser->TimerGetHtml.stop();
                    std::printf("pid %lld\n", static_cast<long long>(engine));
                    std::fflush(stdout);
                });
                poll.start(20);
                exitCode = qApp->exec();
            } else if (mode.startsWith("verdict")) {
                app.CreateForm(FormMain);
                app.CreateForm(FormWidgets);
                app.CreateForms();
                app.SetMainForm(FormMain);
                FormMain->Show();
                const bool report = qEnvironmentVariableIsSet("QUILLMAR_TST_SHUTDOWN_REPORT");
                if (report)
                    TReportView::Instance()->BtnRelatorioClick();
                // Answers come back through the event loop, which has not
                // run yet: both checks are in flight however slow the machine.
                const bool pending = FormMain->FConexaoNetPending && (!report || TReportView::Instance()->Preparing());
                std::printf("pending %d\n", pending ? 1 : 0);
                std::fflush(stdout);
                // The loop runs: now it is ended, by the test or from the title bar.
                QTimer::singleShot(300, [mode] {
                    std::printf("closing 1\n");
                    std::fflush(stdout);
                    if (mode == "verdict-close")
                        FormMain->SkSvgCloseSistemClick();
                });
                exitCode = qApp->exec();
            } else {
                TNetwork_Settings::SetCommandTable(TCommandTable{{ntPingTest, qEnvironmentVariable(CommandVariable)}});
                app.CreateForm(FormMain);
                app.CreateForm(FormWidgets);
                app.CreateForms();
                app.SetMainForm(FormMain);
                FormMain->Show();
                QTimer::singleShot(0, [] { FormMain->BtnTestPingClick(); });
                // Inside the command's 5 s wait.
                QTimer::singleShot(1000, [mode] {
                    std::printf("pid %lld\n", static_cast<long long>(TNetwork_Settings::FProcess->ProcessId()));
                    std::fflush(stdout);
                    // A moment for the test to see the command's processes.
                    if (mode == "close")
                        QTimer::singleShot(1000, [] { FormMain->SkSvgCloseSistemClick(); });
                });
                exitCode = qApp->exec();
            }
        }
    }
    DestroyGlobalCEFApp();
    return exitCode;
}

#ifdef Q_OS_LINUX
// Every process below `root`, from /proc.
QList<qint64> Descendants(qint64 root)
{
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(fields[1].toLongLong(), pid);
    }
    QList<qint64> found;
    QList<qint64> queue{root};
    while (!queue.isEmpty()) {
        const auto kids = children.values(queue.takeFirst());
        found += kids;
        queue += kids;
    }
    return found;
}
#endif

// Online on loopback: the check answers, and the page keeps its renderer busy.
class TOnlineSite
{
public:
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"), QString::fromLatin1(FServer.Url("/generate_204")));
        env.insert(QStringLiteral("QUILLMAR_SPEEDTEST_URL"), QString::fromLatin1(FServer.Url("/pt/")));
        return env;
    }

private:
    TLoopbackHttpServer FServer{[](const TLoopbackRequest &request, QTcpSocket *socket) {
        if (request.path == "/generate_204")
            TLoopbackHttpServer::Answer(socket, TLoopbackHttpServer::Status(204, "No Content"));
        else
            TLoopbackHttpServer::Answer(
                socket, TLoopbackHttpServer::Status(200, "OK", "Content-Type: text/html\r\n",
                                                    "<html><body><script>setInterval(function () {"
                                                    " document.title = Date.now(); }, 50);</script></body></html>"));
    }};
};

} // namespace

class TstShutdown : public QObject
{
    Q_OBJECT

    QTemporaryDir temp;

    QStringList RunFolders() const
    {
        return QDir(temp.path()).entryList({QLatin1String(TRunFolder::Prefix) + QLatin1Char('*')},
                                          QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QStringList EverythingInTemp() const
    {
        return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    // Starts the program in `mode`; returns once it has said where its run
    // folder is (and, unless only starting, which command it runs).
    bool StartProgram(QProcess &program, const QByteArray &mode, const QString &command, QString *runFolder,
                      qint64 *commandPid, const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extra);
        env.insert(QString::fromLatin1(ModeVariable), QString::fromLatin1(mode));
        env.insert(QString::fromLatin1(CommandVariable), command);
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        // Without a session's runtime folder, as from a service or a bare shell.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (!env.contains(QStringLiteral("QUILLMAR_CONNECTIVITY_URL")))
            env.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"), QString::fromLatin1(OfflineConnectivityUrl()));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(), {});
        QByteArray out;
        auto readUntil = [&](const QByteArray &prefix) -> QByteArray {
            while (!out.contains(prefix) || !out.mid(out.indexOf(prefix)).contains('\n')) {
                if (!program.waitForReadyRead(Patience(20000)))
                    return {};
                out += program.readAllStandardOutput();
            }
            const qsizetype at = out.indexOf(prefix) + prefix.size();
            return out.mid(at, out.indexOf('\n', at) - at);
        };
        *runFolder = QString::fromLocal8Bit(readUntil("run "));
        if (runFolder->isEmpty())
            return false;
        if (commandPid) {
            *commandPid = readUntil("pid ").toLongLong();
            if (*commandPid <= 0)
                return false;
        }
        if (mode.startsWith("verdict") && readUntil("pending ") != "1")
            return false;
        if (mode.startsWith("verdict") && readUntil("closing ") != "1")
            return false;
        return true;
    }

private Q_SLOTS:
    void initTestCase();
    void endedWhileACommandRuns_data();
    void endedWhileACommandRuns();
    void killedRunCleanedByTheNextStart();
    void endedWhileAVerdictIsPending_data();
    void endedWhileAVerdictIsPending();
};

void TstShutdown::initTestCase()
{
#ifndef Q_OS_LINUX
    QSKIP("signals and process trees are checked on Linux; Windows is checked by scripts/windows-check");
#endif
    QVERIFY(temp.isValid());
}

void TstShutdown::endedWhileACommandRuns_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("signal"); // 0: none, the program closes itself
    QTest::addColumn<QString>("command");
    const QString ping = QStringLiteral("ping -i 0.2 127.0.0.1");
    QTest::newRow("close icon, ping") << QByteArray("close") << 0 << ping;
    QTest::newRow("SIGTERM, ping") << QByteArray("run") << int(SIGTERM) << ping;
    QTest::newRow("SIGINT, ping") << QByteArray("run") << int(SIGINT) << ping;
    QTest::newRow("SIGHUP, ping") << QByteArray("run") << int(SIGHUP) << ping;
    QTest::newRow("SIGTERM, tracepath") << QByteArray("run") << int(SIGTERM)
                                        << QStringLiteral("sh -c \"while :; do tracepath -n 127.0.0.1; done\"");
    QTest::newRow("SIGTERM, ping in the background of a shell")
        << QByteArray("run") << int(SIGTERM) << QStringLiteral("sh -c \"ping -i 0.2 127.0.0.1 & sleep 60\"");
    QTest::newRow("SIGTERM, command that ignores SIGTERM")
        << QByteArray("run") << int(SIGTERM) << Emit({"--ignore-term", "1", "--sleep-ms", "60000"});
    // The measuring process and the engine's own processes below it.
    QTest::newRow("SIGTERM, measurement") << QByteArray("measure") << int(SIGTERM) << QString();
    QTest::newRow("SIGHUP, measurement") << QByteArray("measure") << int(SIGHUP) << QString();
}

void TstShutdown::endedWhileACommandRuns()
{
#ifdef Q_OS_LINUX
    QFETCH(QByteArray, mode);
    QFETCH(int, signal);
    QFETCH(QString, command);
    TOnlineSite site;
    const QProcessEnvironment extra = mode == "measure" ? site.Environment() : QProcessEnvironment();
    QProcess program;
    QString runFolder;
    qint64 commandPid = 0;
    QVERIFY(StartProgram(program, mode, command, &runFolder, &commandPid, extra));
    QVERIFY2(QFileInfo(runFolder).isDir(), qPrintable(runFolder));
    QVERIFY(RunFolders().contains(QFileInfo(runFolder).fileName()));
    // The engine's processes start a moment after the measuring process.
    if (mode == "measure")
        QTRY_VERIFY_WITH_TIMEOUT(Descendants(commandPid).size() >= 1, Patience(15000));
    const QList<qint64> tree = Descendants(program.processId());
    QVERIFY(tree.contains(commandPid));

    if (signal)
        ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(Patience(15000)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    for (const qint64 pid : tree)
        QTRY_VERIFY2_WITH_TIMEOUT(!ProcessExists(pid), qPrintable(QStringLiteral("process %1 outlived the program")
                                                                        .arg(pid)), 5000);
    QCOMPARE(RunFolders(), QStringList());
    // Nor anything else, such as a runtime folder Qt made for itself.
    QVERIFY2(EverythingInTemp().isEmpty(), qPrintable(EverythingInTemp().join(QLatin1Char(' '))));
#endif
}

void TstShutdown::endedWhileAVerdictIsPending_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("report");
    QTest::newRow("close icon, first show's check") << QByteArray("verdict-close") << false;
    QTest::newRow("SIGTERM, first show's check") << QByteArray("verdict") << false;
    QTest::newRow("close icon, report's verdict too") << QByteArray("verdict-close") << true;
    QTest::newRow("SIGTERM, report's verdict too") << QByteArray("verdict") << true;
}

// The checks wait on a peer that accepts and never answers (its limit is
// 2 s): the program ends within 1 s all the same, with exit code 0, and
// leaves nothing behind.
void TstShutdown::endedWhileAVerdictIsPending()
{
#ifdef Q_OS_LINUX
    QFETCH(QByteArray, mode);
    QFETCH(bool, report);
    TLoopbackHttpServer silent([](const TLoopbackRequest &, QTcpSocket *) {});
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"), QString::fromLatin1(silent.Url("/generate_204")));
    if (report)
        extra.insert(QStringLiteral("QUILLMAR_TST_SHUTDOWN_REPORT"), QStringLiteral("1"));
    QProcess program;
    QString runFolder;
    QElapsedTimer clock;
    QVERIFY(StartProgram(program, mode, QString(), &runFolder, nullptr, extra));
    clock.start();
    const QList<qint64> tree = Descendants(program.processId());
    if (mode == "verdict")
        ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(Patience(15000)));
    const qint64 endedMs = clock.elapsed();
    qInfo("ended %lld ms after it was told to", endedMs);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(endedMs < 1000, QByteArray::number(endedMs));
    for (const qint64 pid : tree)
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(pid), 5000);
    QCOMPARE(RunFolders(), QStringList());
#endif
}

void TstShutdown::killedRunCleanedByTheNextStart()
{
#ifdef Q_OS_LINUX
    // Another run that lives on: its folder must survive every start.
    QProcess other;
    QString otherFolder;
    qint64 otherPid = 0;
    QVERIFY(StartProgram(other, "run", Emit({"--sleep-ms", "60000"}), &otherFolder, &otherPid));

    QProcess killed;
    QString killedFolder;
    qint64 pingPid = 0;
    QVERIFY(StartProgram(killed, "run", QStringLiteral("ping -i 0.2 127.0.0.1"), &killedFolder, &pingPid));
    ::kill(pid_t(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished(5000));
    // Nothing could run in the killed program: the command ends by the
    // parent-death signal.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(pingPid), 5000);
    QVERIFY(QFileInfo(killedFolder).isDir());

    // So does the measuring process, and the engine's processes with it.
    TOnlineSite site;
    QProcess measuring;
    QString measuringFolder;
    qint64 enginePid = 0;
    QVERIFY(StartProgram(measuring, "measure", QString(), &measuringFolder, &enginePid, site.Environment()));
    QTRY_VERIFY_WITH_TIMEOUT(Descendants(enginePid).size() >= 1, Patience(15000));
    const QList<qint64> engineTree = Descendants(measuring.processId());
    ::kill(pid_t(measuring.processId()), SIGKILL);
    QVERIFY(measuring.waitForFinished(5000));
    for (const qint64 pid : engineTree)
        QTRY_VERIFY2_WITH_TIMEOUT(!ProcessExists(pid), qPrintable(QStringLiteral("process %1 outlived the program")
                                                                        .arg(pid)), 5000);

    QProcess next;
    QString nextFolder;
    QVERIFY(StartProgram(next, "start", QString(), &nextFolder, nullptr));
    QVERIFY(next.waitForFinished(Patience(15000)));
    QCOMPARE(next.exitCode(), 0);
    QVERIFY2(!QFileInfo::exists(killedFolder), "the killed run's folder is still there");
    QVERIFY2(!QFileInfo::exists(measuringFolder), "the killed measuring run's folder is still there");
    QVERIFY2(QFileInfo(otherFolder).isDir(), "a live run's folder was removed");
    QVERIFY(!QFileInfo::exists(nextFolder));

    ::kill(pid_t(other.processId()), SIGTERM);
    QVERIFY(other.waitForFinished(Patience(15000)));
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(otherPid), 5000);
    QCOMPARE(RunFolders(), QStringList());
#endif
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ModeVariable))
        return ProgramChild(argc, argv);
    QApplication app(argc, argv);
    TstShutdown test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shutdown.moc"
