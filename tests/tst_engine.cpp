// The engine object decides, before any UI exists, between a sub-process run,
// an unusable engine and an ordinary start.
#include "config/Main.Settings.h"
#include "engine/Engine.Process.h"
#include "speedtest/EngineChannel.h"
#include "platform/Drawing.h"
#include "platform/ShellOpen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#ifndef _WIN32
#include <unistd.h>
#endif

class TestEngine : public QObject
{
    Q_OBJECT

    static void SetArgs(std::initializer_list<const char *> args)
    {
        static std::vector<QByteArray> storage;
        static std::vector<char *> argv;
        storage.assign(args.begin(), args.end());
        argv.clear();
        for (auto &a : storage)
            argv.push_back(a.data());
        TGlobalCEFApp::SetProcessArguments(int(argv.size()), argv.data());
    }

private Q_SLOTS:
    void init()
    {
        qunsetenv("QTWEBENGINE_RESOURCES_PATH");
        qunsetenv("QTWEBENGINE_LOCALES_PATH");
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qunsetenv("QTWEBENGINEPROCESS_PATH");
        qputenv("QUILLMAR_ENGINE_PATH", QUILLMAR_ENGINE_APP_PATH);
    }

    void subProcessRunsInsideTheCallAndCreatesNoWindow()
    {
        SetArgs({"quillmar", "--type=renderer", "--lang=pt-BR"});
        TGlobalCEFApp app;
        QStringList seen;
        bool errorShown = false;
        app.SetSubProcessEntry([&](int argc, const char **argv) {
            for (int i = 0; i < argc; ++i)
                seen << QString::fromLatin1(argv[i]);
            return 7;
        });
        app.SetErrorBox([&](const QString &) { errorShown = true; });
        QVERIFY(!app.StartMainProcess());
        QCOMPARE(seen, (QStringList{"quillmar", "--type=renderer", "--lang=pt-BR"}));
        QVERIFY(app.RanSubProcess());
        QCOMPARE(app.SubProcessExitCode(), 7);
        QVERIFY(!errorShown);
        QVERIFY(!QCoreApplication::instance());
    }

    // Only the engine's own form: "--type=" and a lower-case word.
    void engineSwitchForm_data()
    {
        QTest::addColumn<QByteArray>("arg");
        QTest::addColumn<bool>("engine");
        QTest::newRow("renderer") << QByteArray("--type=renderer") << true;
        QTest::newRow("gpu-process") << QByteArray("--type=gpu-process") << true;
        QTest::newRow("empty word") << QByteArray("--type=") << false;
        QTest::newRow("upper case") << QByteArray("--type=Renderer") << false;
        QTest::newRow("shell") << QByteArray("--type=x;id") << false;
        QTest::newRow("space") << QByteArray("--type=a b") << false;
        QTest::newRow("other switch") << QByteArray("--typed=renderer") << false;
    }
    void engineSwitchForm()
    {
        QFETCH(QByteArray, arg);
        QFETCH(bool, engine);
        QCOMPARE(TGlobalCEFApp::IsEngineSwitch(arg.constData()), engine);
    }

    void unusableEngineNamesWhatIsMissing_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("resources") << "QTWEBENGINE_RESOURCES_PATH" << "qtwebengine_resources.pak";
        QTest::newRow("locales") << "QTWEBENGINE_LOCALES_PATH" << "en-US.pak";
        QTest::newRow("measuring process") << "QUILLMAR_ENGINE_PATH" << "Missing or unreadable engine files";
    }
    void unusableEngineNamesWhatIsMissing()
    {
        QFETCH(QString, variable);
        QFETCH(QString, expected);
        QTemporaryDir empty;
        qputenv(variable.toLatin1(), empty.path().toLocal8Bit());
        SetArgs({"quillmar"});
        TGlobalCEFApp app;
        QString shown;
        bool subProcess = false;
        app.SetErrorBox([&](const QString &text) { shown = text; });
        app.SetSubProcessEntry([&](int, const char **) { subProcess = true; return 0; });
        QVERIFY(!app.StartMainProcess());
        QVERIFY(!subProcess);
        QVERIFY2(shown.contains(expected), qPrintable(shown));
        QVERIFY(shown.contains(empty.path()));
        QVERIFY(!QCoreApplication::instance());
    }

    // Only the measuring process links the engine and knows its version.
    void otherEngineVersionIsRefused()
    {
        SetArgs({"quillmar-engine"});
        TGlobalCEFApp app;
        EngineProcess::Install(app);
        QString shown;
        app.SetErrorBox([&](const QString &text) { shown = text; });
        app.SetExpectedEngineVersion(QStringLiteral("5.15.99"));
        QVERIFY(!app.StartMainProcess());
        QVERIFY2(shown.contains("5.15.99") && shown.contains("Chromium"), qPrintable(shown));
    }

    void ordinaryStartSetsTheEngineUp()
    {
        SetArgs({"quillmar"});
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--some-flag");
        TGlobalCEFApp app;
        bool errorShown = false;
        app.SetErrorBox([&](const QString &) { errorShown = true; });
        QVERIFY(app.StartMainProcess());
        QVERIFY(!errorShown);
        QVERIFY(!app.RanSubProcess());
#ifdef Q_OS_WIN
        // There the engine's own QtWebEngineProcess.exe serves, sandboxed:
        // an elevated program's children need the sandbox's tokens.
        const bool root = false;
#else
        // The measuring executable serves as the engine's sub-process.
        QCOMPARE(qEnvironmentVariable("QTWEBENGINEPROCESS_PATH"), TGlobalCEFApp::EnginePath());
        QCOMPARE(QFileInfo(TGlobalCEFApp::EnginePath()).canonicalFilePath(),
                 QFileInfo(QStringLiteral(QUILLMAR_ENGINE_APP_PATH)).canonicalFilePath());
        const bool root = ::geteuid() == 0;
#endif
        const QStringList flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(' ');
        QVERIFY(flags.contains("--some-flag"));
        QVERIFY(flags.contains("--disable-background-timer-throttling"));
        QVERIFY(flags.contains("--disable-renderer-backgrounding"));
        QVERIFY(flags.contains("--disable-logging"));
        // The sandbox goes off only where Chromium cannot run it: as root.
        QCOMPARE(app.SandboxEnabled(), !root);
        QCOMPARE(flags.contains("--no-sandbox"), root);
        // Zygotes are kept only for the sandbox, which needs them.
        QCOMPARE(flags.contains("--no-zygote"), root);
        QVERIFY(TGlobalCEFApp::EngineSwitches(false, {}).contains("--no-zygote"));
        QVERIFY(!TGlobalCEFApp::EngineSwitches(true, {}).contains("--no-zygote"));
        QVERIFY(flags.contains("--disable-audio-output"));
    }

    // The page is never shown, so the engine runs without a GPU unless the
    // user's own switches choose one.
    void engineGpuOffUnlessTheUserChoosesIt_data()
    {
        QTest::addColumn<QString>("userSwitches");
        QTest::addColumn<bool>("gpuOff");
        QTest::newRow("none") << "" << true;
        QTest::newRow("unrelated") << "--some-flag --lang=pt-BR" << true;
        QTest::newRow("GPU blocklist ignored") << "--ignore-gpu-blocklist" << false;
        QTest::newRow("GPU rasterisation") << "--enable-gpu-rasterization" << false;
        QTest::newRow("GL implementation") << "--use-gl=egl" << false;
        QTest::newRow("ANGLE") << "--use-angle=vulkan" << false;
    }
    void engineGpuOffUnlessTheUserChoosesIt()
    {
        QFETCH(QString, userSwitches);
        QFETCH(bool, gpuOff);
        const QStringList user = userSwitches.split(' ', Qt::SkipEmptyParts);
        QCOMPARE(TGlobalCEFApp::EngineSwitches(true, user).contains("--disable-gpu"), gpuOff);
        // Through the environment, as a user sets them; the user's switches stay.
        SetArgs({"quillmar"});
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", userSwitches.toLocal8Bit());
        TGlobalCEFApp app;
        app.SetErrorBox([](const QString &) {});
        QVERIFY(app.StartMainProcess());
        const QStringList flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(' ');
        QCOMPARE(flags.contains("--disable-gpu"), gpuOff);
        for (const QString &flag : user)
            QVERIFY(flags.contains(flag));
    }

    // Started by the engine with a sub-process switch, the measuring
    // executable does the engine's work and ends by itself without a window.
    // Started this way with no parent process the engine's work ends at once.
    // The program itself takes no such switch.
    void measuringProcessAsSubProcessEndsWithoutWindow()
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUILLMAR_ENGINE_APP_PATH), {QStringLiteral("--type=utility")});
        QVERIFY(program.waitForFinished(30000));
        // The window-less path never reaches the toolkit: Qt warns about a
        // missing application object, which only the engine's own code asks for.
        QVERIFY(!program.readAllStandardError().contains("Quillmar:"));

        program.start(QStringLiteral(QUILLMAR_APP_PATH), {QStringLiteral("--type=utility")});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 2);
    }

    // The measuring process cannot use the engine: the program gets the
    // complaint to show, and nothing else reaches the channel.
    void measuringProcessReportsAProblem()
    {
        QTemporaryDir empty;
        QProcess engine;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QTWEBENGINE_LOCALES_PATH", empty.path());
        engine.setProcessEnvironment(env);
        engine.start(QStringLiteral(QUILLMAR_ENGINE_APP_PATH),
                     {QStringLiteral("--measure"), QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("--storage"),
                      empty.path()});
        QVERIFY(engine.waitForFinished(30000));
        QCOMPARE(engine.exitCode(), 1);
        EngineChannel::TReader reader;
        const QList<EngineChannel::TMessage> messages = reader.Feed(engine.readAllStandardOutput());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().Verb, QByteArray("problem"));
        QVERIFY2(messages.first().Payload.contains("en-US.pak"), messages.first().Payload.constData());
        QVERIFY(!reader.Broken());
    }

    // The channel's messages survive any cutting of the stream; a malformed
    // header stops the reading for good.
    void channelCutsTheStreamIntoMessages_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("piece");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("broken");
        const QByteArray two = EngineChannel::Encode("html", "<p>a\nb</p> 9\n") + EngineChannel::Encode("read");
        const QStringList twoSeen{"html:<p>a\nb</p> 9\n", "read:"};
        QTest::newRow("whole") << two << 0 << twoSeen << false;
        QTest::newRow("byte by byte") << two << 1 << twoSeen << false;
        QTest::newRow("in threes") << two << 3 << twoSeen << false;
        QTest::newRow("payload not all there") << QByteArray("html 10\n12345") << 0 << QStringList() << false;
        QTest::newRow("no length") << QByteArray("html\nread 0\n") << 0 << QStringList() << true;
        QTest::newRow("negative length") << QByteArray("html -1\n") << 0 << QStringList() << true;
        QTest::newRow("upper-case word") << QByteArray("HTML 0\n") << 0 << QStringList() << true;
        QTest::newRow("beyond the limit") << QByteArray("html 9999999999\n") << 0 << QStringList() << true;
        QTest::newRow("header without end") << QByteArray(100, 'a') << 0 << QStringList() << true;
        QTest::newRow("good, then bad") << EngineChannel::Encode("read") + "x y\n" + EngineChannel::Encode("read") << 0
                                        << QStringList{"read:"} << true;
    }
    void channelCutsTheStreamIntoMessages()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, piece);
        QFETCH(QStringList, expected);
        QFETCH(bool, broken);
        EngineChannel::TReader reader;
        QStringList seen;
        const qsizetype step = piece > 0 ? piece : stream.size();
        for (qsizetype at = 0; at < stream.size(); at += step) {
            for (const EngineChannel::TMessage &message : reader.Feed(stream.mid(at, step)))
                seen << QString::fromUtf8(message.Verb + ':' + message.Payload);
        }
        QCOMPARE(seen, expected);
        QCOMPARE(reader.Broken(), broken);
    }

    // A program opened for the user ("Ajuda", "Saiba Mais") gets the user's
    // environment: none of the switches and folders the program set for
    // itself and its engine, set or not set as the user had them.
    void openedProgramsGetTheUserEnvironment()
    {
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
        QSKIP("the stand-in opener replaces xdg-open; elsewhere the shell would open a real browser");
#endif
        const QByteArray userCache = "/home/someone/.cache-of-the-user";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--user-flag");
        qputenv("XDG_CACHE_HOME", userCache);
        qputenv("QUILLMAR_USERS_OWN_SETTING", "kept");
        for (const char *name : {"QT_XCB_GL_INTEGRATION", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND"})
            qunsetenv(name);
        SetArgs({"quillmar"});
        Drawing::UseSoftwareDrawing();
        TGlobalCEFApp app;
        app.SetErrorBox([](const QString &) {});
        QVERIFY(app.StartMainProcess());
        // The program runs with its own values.
        QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("none"));
        QVERIFY(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-renderer-backgrounding"));
        QVERIFY(qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH"));
        QVERIFY(qgetenv("XDG_CACHE_HOME") != userCache);

        QTemporaryDir dir;
        const QString record = dir.filePath("opened");
        ShellOpen::SetOpenerCommand({QStringLiteral(QUILLMAR_TEST_TOOLS_DIR "/emit"), "--record-open", record});
        const QUrl address("https://help.example.test/manual/?page=1#rede");
        ShellOpen::Open(address);
        ShellOpen::SetOpenerCommand({});
        // Started on its own: wait for its record.
        const QDeadlineTimer deadline(20000);
        while (!QFile::exists(record) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile file(record);
        QVERIFY2(file.open(QIODevice::ReadOnly), "the opener was not started");
        QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.takeFirst(), address.toEncoded());
        QMap<QByteArray, QByteArray> opened;
        for (const QByteArray &line : lines) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                opened.insert(line.left(equals), line.mid(equals + 1));
        }
        QCOMPARE(opened.value("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray("--user-flag"));
        QCOMPARE(opened.value("XDG_CACHE_HOME"), userCache);
        QCOMPARE(opened.value("QUILLMAR_USERS_OWN_SETTING"), QByteArray("kept"));
        QVERIFY(!opened.contains("QT_XCB_GL_INTEGRATION"));
        QVERIFY(!opened.contains("QTWEBENGINEPROCESS_PATH"));
        QVERIFY(opened.contains("PATH"));
        // Opening changed nothing of the program's own.
        QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("none"));
        QVERIFY(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-renderer-backgrounding"));

        for (const char *name : {"QT_XCB_GL_INTEGRATION", "XDG_CACHE_HOME", "QUILLMAR_USERS_OWN_SETTING"})
            qunsetenv(name);
    }

    // The real program with its engine files gone: an error, no window, a
    // failing exit code.
    void programEndsWhenEngineFilesAreMissing()
    {
        QTemporaryDir empty;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QTWEBENGINE_RESOURCES_PATH", empty.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUILLMAR_APP_PATH), {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardError().contains("qtwebengine_resources.pak"));
    }
};

QTEST_APPLESS_MAIN(TestEngine)
#include "tst_engine.moc"
