// One window per user and display: a second start hands over to the running
// one (which is asked to raise its window) and ends with 0; a socket left by
// a killed run is taken over; another display gets a window of its own; the
// command-line modes never look for a running window.
#include "platform/SingleInstance.h"

#include "tools/Patience.h"
#include "tools/WindowTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

constexpr const char *ChildVariable = "QUILLMAR_TST_SINGLE_CHILD";
constexpr const char *AppId = "com.varnhold.QuillmarTest";

// As a child: 0 when it handed over to a running instance, 3 when it became
// the running one itself.
int Child()
{
    TSingleInstance instance{QLatin1String(AppId)};
    return instance.HandOverToRunning({}) ? 0 : 3;
}

} // namespace

class TstSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir runtime;

    int StartChild(const QByteArray &display = {})
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(ChildVariable), QStringLiteral("1"));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // The running instance answers from this test's event loop.
        if (!child.waitForStarted())
            return -1;
        QElapsedTimer clock;
        clock.start();
        while (child.state() != QProcess::NotRunning && clock.elapsed() < Patience(10000))
            QTest::qWait(20);
        return child.state() == QProcess::NotRunning ? child.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        QSKIP("the socket's folder and owner are checked on POSIX systems");
#endif
        QVERIFY(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }

    void secondStartRaisesTheFirst()
    {
        int raised = 0;
        {
            TSingleInstance first{QLatin1String(AppId)};
            QVERIFY(!first.HandOverToRunning([&] { ++raised; }));
            QVERIFY(TSingleInstance::ServerName(QLatin1String(AppId)).startsWith(runtime.path() + QLatin1Char('/')));
            QCOMPARE(StartChild(), 0);
            QTRY_COMPARE(raised, 1);
            QCOMPARE(StartChild(), 0);
            QTRY_COMPARE(raised, 2);
            // Another display of the same user: a window of its own.
            QCOMPARE(StartChild(":quillmar-other"), 3);
            QCOMPARE(raised, 2);
        }
        // The first has ended: the next start runs.
        QCOMPARE(StartChild(), 3);
    }

    void socketOfAKilledRunIsTakenOver()
    {
#ifndef Q_OS_WIN
        const QByteArray path = QFile::encodeName(TSingleInstance::ServerName(QLatin1String(AppId)));
        QFile::remove(QString::fromLocal8Bit(path));
        // A socket bound and never closed cleanly, as a killed run leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));

        int raised = 0;
        TSingleInstance next{QLatin1String(AppId)};
        QVERIFY(!next.HandOverToRunning([&] { ++raised; }));
        QCOMPARE(StartChild(), 0);
        QTRY_COMPARE(raised, 1);
#endif
    }

    void runtimeFolderOfOthersIsNotUsed()
    {
#ifndef Q_OS_WIN
        // Open to everyone: the socket goes to the temporary folder instead.
        QTemporaryDir open;
        QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::WriteOther | QFile::ExeOther);
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
        const QString name = TSingleInstance::ServerName(QLatin1String(AppId));
        qputenv("XDG_RUNTIME_DIR", saved);
        QVERIFY2(name.startsWith(QDir::tempPath() + QLatin1Char('/')), qPrintable(name));
        QVERIFY(name.contains(QString::number(::getuid())));
#endif
    }

    // The program itself: a second start ends at once with 0 and the first
    // keeps running; --help is answered whatever runs.
    void programStartsOnce()
    {
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMAR_CONNECTIVITY_URL"), QString::fromLatin1(OfflineConnectivityUrl()));
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(QUILLMAR_APP_PATH), {});
        QVERIFY(first.waitForStarted());
        const QString socket = TSingleInstance::ServerName(QStringLiteral("com.varnhold.Quillmar"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), Patience(30000));

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(QUILLMAR_APP_PATH), {});
        QVERIFY(second.waitForFinished(Patience(15000)));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        QProcess help;
        help.start(QStringLiteral(QUILLMAR_APP_PATH), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(Patience(15000)));
        QCOMPARE(help.exitCode(), 0);
        QVERIFY(help.readAllStandardOutput().startsWith("Uso: quillmar"));

        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(Patience(15000)));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!QFile::exists(socket));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildVariable))
        return Child();
    TstSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
