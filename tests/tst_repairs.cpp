// The Linux edition's repairs over the system bus: the program's own repair
// commands against stand-ins for systemd-resolved and NetworkManager on a
// private bus this test starts (every child sees it as the system bus, so
// nothing here can reach the machine's services), and the buttons showing
// what the system lacks in the panel.
#include "network/Network.SystemRepairs.h"
#include "tools/NetworkPageTest.h"
#include "tools/Patience.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

namespace {

// TStandIn hands out these object paths. PrimaryConnection gives ActivePath, Connection gives
// SettingsPath and Devices gives a list holding only DevicePath. The expected ActivateConnection
// record is built from SettingsPath and DevicePath.
constexpr const char *ActivePath = "/org/freedesktop/NetworkManager/ActiveConnection/3";
constexpr const char *SettingsPath = "/org/freedesktop/NetworkManager/Settings/1";
constexpr const char *DevicePath = "/org/freedesktop/NetworkManager/Devices/2";

// Answers for org.freedesktop.resolve1 and org.freedesktop.NetworkManager,
// recording every method called ("FlushCaches", "ActivateConnection o o o").
class TStandIn : public QDBusVirtualObject
{
public:
    // A call whose member name equals this gets the AccessDenied error; init clears it before
    // every test.
    QString DeniedMethod;  // answered with AccessDenied
    // When set, PrimaryConnection answers the root path "/" instead of ActivePath.
    bool NoPrimary = false; // no connection carries the default route
    // Holds each method call except Get, written as the member name followed by each argument's
    // object path, in arrival order.
    QStringList Calls;
    // ANDed over every recorded call, so it stays true only if each one allowed interactive
    // authorisation.
    bool InteractiveAllowed = true;

    QString introspect(const QString &) const override { return {}; }
    // Messages that are not method calls get false, which leaves them to the connection. Every
    // method call is answered here, and true stops any further handling.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        const QString member = message.member();
        if (member == QLatin1String("Get")) {
            // Argument 1 of a property Get is the property name. The interface in argument 0 is
            // ignored, so a name gets the same answer whatever interface is asked. An unknown name
            // answers an empty QVariant.
            const QString name = message.arguments().value(1).toString();
            QVariant value;
            if (name == QLatin1String("PrimaryConnection"))
                value = QVariant::fromValue(QDBusObjectPath(NoPrimary ? "/" : ActivePath));
            else if (name == QLatin1String("Connection"))
                value = QVariant::fromValue(QDBusObjectPath(SettingsPath));
            else if (name == QLatin1String("Devices"))
                value = QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(DevicePath)});
            else if (name == QLatin1String("Id"))
                value = QStringLiteral("Conexão cabeada 1");
            else if (name == QLatin1String("Interface"))
                value = QStringLiteral("enp0s3");
            // The value is wrapped in QDBusVariant because a property Get replies with a variant.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        QString call = member;
        for (const QVariant &argument : message.arguments())
            call += QLatin1Char(' ') + qvariant_cast<QDBusObjectPath>(argument).path();
        Calls.append(call);
        InteractiveAllowed = InteractiveAllowed && message.isInteractiveAuthorizationAllowed();
        // The denial check comes before the ActivateConnection case, so a denied
        // ActivateConnection is still recorded but answers with the error, not a path.
        if (member == DeniedMethod)
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("Not authorized")));
        else if (member == QLatin1String("ActivateConnection"))
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(ActivePath))));
        else
            connection.send(message.createReply());
        return true;
    }
};

} // namespace

class TstRepairs : public QObject, public TNetworkPageTest
{
    Q_OBJECT

    QTemporaryDir folder;
    // The dbus-daemon child that carries this test's bus; cleanupTestCase kills it and waits for
    // it.
    QProcess bus;
    QString address;
    // Registered as the virtual object under /org/freedesktop. As a member of the test object, it
    // lives for as long as the registration.
    TStandIn standIn;

    // Looks up, by name, the connection opened in initTestCase; the name itself opens nothing.
    QDBusConnection Services() { return QDBusConnection(QStringLiteral("stand-in")); }
    // Registers each well-known name on that connection, so a repair finds only the services its
    // data row lists.
    void Offer(const QStringList &services)
    {
        for (const QString &service : services)
            QVERIFY(Services().registerService(service));
    }

    // Runs `quillmar SWITCH`; the test's event loop answers for the services.
    void RunRepair(const char *aSwitch, QString &text, int &exitCode)
    {
        QProcess repair;
        repair.start(QStringLiteral(QUILLMAR_APP_PATH), {QLatin1String(aSwitch)});
        QVERIFY(repair.waitForStarted());
        // Polling, instead of waiting for the process to finish, keeps this test's event loop
        // turning, and that loop is what lets TStandIn answer the child's calls. A blocking wait
        // would leave the child's calls unanswered.
        QTRY_COMPARE_WITH_TIMEOUT(repair.state(), QProcess::NotRunning, Patience(20000));
        // Only standard output is compared; standard error is not read.
        text = QString::fromUtf8(repair.readAllStandardOutput());
        exitCode = repair.exitCode();
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void repairThroughTheServices_data();
    void repairThroughTheServices();
    void noSystemBus();
    void buttonsExplainWhatTheSystemLacks_data();
    void buttonsExplainWhatTheSystemLacks();
};

void TstRepairs::initTestCase()
{
#ifdef Q_OS_WIN
    // Skipping in initTestCase skips every test in this class on Windows.
    QSKIP("the Windows edition runs its own commands");
#else
    QVERIFY(folder.isValid());
    // A session bus of the test's own: none of its service files offers
    // either service, so nothing is ever started for them.
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--address=unix:dir=") + folder.path(),
               QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY2(bus.waitForStarted(), "dbus-daemon is needed (package dbus-daemon)");
    // The loop waits until a whole line has arrived, since the address may come in pieces.
    while (!bus.canReadLine())
        QVERIFY(bus.waitForReadyRead(Patience(10000)));
    address = QString::fromUtf8(bus.readLine()).trimmed();
    // Every child of this test takes this bus for the system's.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    QVERIFY(QDBusConnection::connectToBus(address, QStringLiteral("stand-in")).isConnected());
    // SubPath routes every path beneath /org/freedesktop, such as ActivePath and DevicePath, to
    // the same handleMessage.
    QVERIFY(Services().registerVirtualObject(QStringLiteral("/org/freedesktop"), &standIn,
                                             QDBusConnection::SubPath));
    StartProgram();
#endif
}

// The fields are reset so that a denial, a missing route or earlier calls from one row cannot leak
// into the next.
void TstRepairs::init()
{
    UseMarkerTable();
    standIn.DeniedMethod.clear();
    standIn.NoPrimary = false;
    standIn.Calls.clear();
    standIn.InteractiveAllowed = true;
}

// Both names are released after each test, and their results ignored, because a row may have
// offered only one of them.
void TstRepairs::cleanup()
{
    Services().unregisterService(QStringLiteral("org.freedesktop.resolve1"));
    Services().unregisterService(QStringLiteral("org.freedesktop.NetworkManager"));
    Reset();
}

// The program ends first, then this test's connection, and only then is the daemon killed and
// reaped.
void TstRepairs::cleanupTestCase()
{
    EndProgram();
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
    bus.kill();
    bus.waitForFinished();
}

void TstRepairs::repairThroughTheServices_data()
{
    QTest::addColumn<QByteArray>("repair");
    QTest::addColumn<QStringList>("services");
    QTest::addColumn<QString>("denied");
    QTest::addColumn<bool>("noPrimary");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("exitCode");
    // The columns are: the repair switch, the names to offer, the method to deny, whether the
    // default route is missing, the line expected on standard output (without its newline), the
    // exit code and the calls TStandIn should record.
    QTest::addColumn<QStringList>("calls");

    const QByteArray dns = TSystemRepairs::FlushDnsSwitch;
    const QByteArray renew = TSystemRepairs::RenewAddressSwitch;
    const QString resolved = QStringLiteral("org.freedesktop.resolve1");
    const QString nm = QStringLiteral("org.freedesktop.NetworkManager");
    // This yields "ActivateConnection", then the settings path and the device path, then "/" as
    // the third argument.
    const QString activate =
        QStringLiteral("ActivateConnection %1 %2 /").arg(QLatin1String(SettingsPath), QLatin1String(DevicePath));

    QTest::newRow("DNS flushed") << dns << QStringList{resolved} << QString() << false
                                 << "Cache DNS do sistema limpo pelo systemd-resolved." << 0
                                 << QStringList{"FlushCaches"};
    // The resolve1 name is not offered, so nothing reaches TStandIn and the recorded calls stay
    // empty.
    QTest::newRow("no systemd-resolved") << dns << QStringList{nm} << QString() << false << TSystemRepairs::NoResolved
                                         << 1 << QStringList();
    // A denied call is still recorded before its error is sent, so FlushCaches appears in the
    // list.
    QTest::newRow("DNS flush not authorised")
        << dns << QStringList{resolved} << "FlushCaches" << false << "O sistema não autorizou a limpeza do cache DNS."
        << 1 << QStringList{"FlushCaches"};
    QTest::newRow("address renewed")
        << renew << QStringList{nm} << QString() << false
        << "Conexão \"Conexão cabeada 1\" ativada de novo em enp0s3 pelo NetworkManager: o endereço foi pedido outra vez."
        << 0 << QStringList{activate};
    QTest::newRow("no NetworkManager") << renew << QStringList{resolved} << QString() << false
                                       << TSystemRepairs::NoNetworkManager << 1 << QStringList();
    // Get calls are never recorded, so with no primary connection the repair stops before
    // ActivateConnection and the list stays empty.
    QTest::newRow("no default route") << renew << QStringList{nm} << QString() << true
                                      << TSystemRepairs::NoDefaultRoute << 1 << QStringList();
    QTest::newRow("renewal not authorised")
        << renew << QStringList{nm} << "ActivateConnection" << false
        << "O sistema não autorizou a renovação do endereço." << 1 << QStringList{activate};
}

void TstRepairs::repairThroughTheServices()
{
    QFETCH(QByteArray, repair);
    QFETCH(QStringList, services);
    QFETCH(QString, denied);
    QFETCH(bool, noPrimary);
    QFETCH(QString, text);
    QFETCH(int, exitCode);
    QFETCH(QStringList, calls);
    Offer(services);
    standIn.DeniedMethod = denied;
    standIn.NoPrimary = noPrimary;

    QString printed;
    int code = -1;
    RunRepair(repair.constData(), printed, code);
    // Each repair prints exactly one line, ending with a newline.
    QCOMPARE(printed, text + QLatin1Char('\n'));
    QCOMPARE(code, exitCode);
    QCOMPARE(standIn.Calls, calls);
    // polkit may ask the user (its agent shows the prompt).
    QVERIFY(standIn.InteractiveAllowed);
}

void TstRepairs::noSystemBus()
{
    const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Points the bus address at a socket path in the temporary folder on which no daemon listens.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(folder.filePath(QStringLiteral("none"))));
    QString printed;
    int code = -1;
    RunRepair(TSystemRepairs::FlushDnsSwitch, printed, code);
    // The address is restored before the comparisons, because a failing QCOMPARE returns at once
    // and would otherwise leave later tests without the bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
    QCOMPARE(printed, TSystemRepairs::NoSystemBus + QLatin1Char('\n'));
    QCOMPARE(code, 1);
}

void TstRepairs::buttonsExplainWhatTheSystemLacks_data()
{
    QTest::addColumn<TNetworkType>("action");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("Limpar o cache DNS") << ntClearDNS << TSystemRepairs::NoResolved;
    QTest::newRow("Trocar IP") << ntChangeIP << TSystemRepairs::NoNetworkManager;
}

void TstRepairs::buttonsExplainWhatTheSystemLacks()
{
    // The Linux table's lines, with this test's program in place of the
    // test executable; neither service is on the bus.
    QFETCH(TNetworkType, action);
    QFETCH(QString, sentence);
    // The Linux table's lines start with the quoted path of the running executable, which is this
    // test. The next lines swap that prefix for the quoted path of the real program.
    const QString program = TRunProcess::QuoteArgument(QCoreApplication::applicationFilePath());
    QString line = TNetwork_Settings::LinuxCommands(QStringLiteral("host.example")).at(action);
    QVERIFY(line.startsWith(program));
    line.replace(0, program.size(), TRunProcess::QuoteArgument(QStringLiteral(QUILLMAR_APP_PATH)));
    // A one-entry table, so only this action has a command line.
    TNetwork_Settings::SetCommandTable(TCommandTable{{action, line}});

    if (action == ntChangeIP)
        FormMain->BtnTrocaIPClick();
    else
        FormMain->BtnLimparCacheDNSClick();
    // The panel gets the program's sentence and then the failure line with exit code 1, which
    // matches the exit code checked in repairThroughTheServices.
    QTRY_COMPARE_WITH_TIMEOUT(Panel(), (QStringList{sentence, "Failed! (exit code 1)"}), Patience(10000));
    QVERIFY(errors.isEmpty());
    // Besides `errors`, `messages` must stay empty: the failure shows in the panel and nowhere
    // else.
    QVERIFY(messages.isEmpty());
}

int main(int argc, char **argv)
{
    QApplication toolkit(argc, argv);
    TstRepairs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_repairs.moc"
