// The domain code without windows: the network dispatcher, the identity
// header, the replay and the hand-over talk only to the narrow views they
// declare, so a stand-in view records what a window would be told, and with
// no view at all they run without anything to update.
#include "network/FMX.Windows.DeviceInfo.h"
#include "network/Network.ElevatedCatalogue.h"
#include "network/Network.Settings.h"
#include "platform/FloatAnimation.h"
#include "platform/Memo.h"
#include "platform/RunProcess.h"
#include "speedtest/Replay.h"
#include "speedtest/SpeedTest.h"

#include "tools/EmitCommand.h"

#include <QtTest>

Q_DECLARE_METATYPE(TNetworkType)

namespace {

struct TNetworkViewRecorder : INetworkView
{
    bool ChangeIP = false;
    int Started = 0;
    QStringList Header;
    QList<QStringList> Scripts;

    bool ChangeIPInProgress() const override { return ChangeIP; }
    void CommandStarted() override { ++Started; }
    void SetHeaderNetwork(const QString &namePC, const QString &nomeUser, const QString &so) override
    {
        Header = {namePC, nomeUser, so};
    }
    void ShowElevatedScript(const QStringList &script, const QString &noEquivalent) override
    {
        Scripts << script;
        NoEquivalents << noEquivalent;
    }
    QStringList NoEquivalents;
};

struct TSpeedViewRecorder : ISpeedTestView
{
    TFloatAnimation Animation;
    QStringList Titles;
    bool StartVisible = true;
    int Rested = 0;
    bool CircleRunning = false;
    qreal CircleOpacity = 0;
    QStringList Infos;

    TFloatAnimation *CountUp() const override { return const_cast<TFloatAnimation *>(&Animation); }
    void SetSkLblTitle(const QString &text) override { Titles << text; }
    void SetSkAniStartVisible(bool visible) override { StartVisible = visible; }
    void RestSkAniStart() override { ++Rested; }
    void SetSkAniCircleRunning(bool running) override { CircleRunning = running; }
    void SetSkAniCircleOpacity(qreal opacity) override { CircleOpacity = opacity; }
    void SetInfosNetwork(const QString &ip, const QString &provedor, const QString &so) override
    {
        Infos = {ip, provedor, so};
    }
    void SetSkLblParcialVisible(bool visible) override { Partial = visible; }
    void SetSkLblFalhouVisible(bool visible) override { Failed = visible; }
    bool Failed = false;
    bool Partial = true;
    void SetSkLblUploadNote(const QString &note) override { UploadNote = note; }
    QString UploadNote;
    void SetCountUpFormat(int, const QString &) override {}
};

} // namespace

class TstWindowless : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        TNetwork_Settings::FView = nullptr;
        TSpeedTest::FView = nullptr;
        TNetwork_Settings::ReleaseProcess();
        TNetwork_Settings::SetCommandTable(std::nullopt);
    }

    // Each elevated action hands exactly its own script to the window, and
    // every action tells the window a command has been started.
    void elevatedActionsHandOverTheirScript_data()
    {
        QTest::addColumn<TNetworkType>("action");
        for (int i = 0; i < NetworkTypeCount; ++i)
            if (TNetwork_Settings::IsElevatedScript(TNetworkType(i)))
                QTest::addRow("ordinal %d", i) << TNetworkType(i);
    }
    void elevatedActionsHandOverTheirScript()
    {
        QFETCH(TNetworkType, action);
        TNetworkViewRecorder view;
        TNetwork_Settings::FView = &view;
        TMemo panel;
        TNetwork_Settings::GetDataCMD(action, &panel);
        QCOMPARE(view.Scripts, QList<QStringList>{TNetwork_Settings::ElevatedScript(action)});
        // Where this system has no such script, the sentence that says so goes with it.
        const QString noEquivalent = TElevatedCatalogue::NoEquivalent(action, TElevatedCatalogue::System());
        QCOMPARE(view.NoEquivalents, QStringList{noEquivalent});
        QCOMPARE(view.Scripts.front().isEmpty(), !noEquivalent.isEmpty());
        QCOMPARE(view.Started, 1);
        QVERIFY(panel.Lines().isEmpty());
    }

    // While a change-IP command runs, the dispatcher refuses the next action
    // and leaves the runner alone; the window says whether one runs.
    void busyWhileTheWindowReportsChangeIp()
    {
        TNetworkViewRecorder view;
        TNetwork_Settings::FView = &view;
        TNetwork_Settings::SetCommandTable(TCommandTable{
            {ntChangeIP, Emit({"--line", "renewing", "--sleep-ms", "60000"})},
            {ntPingTest, Emit({"--line", "pong"})},
        });
        TMemo panel;
        view.ChangeIP = true;
        TNetwork_Settings::GetDataCMD(ntChangeIP, &panel);
        const QPointer<TRunProcess> runner = TNetwork_Settings::FProcess;
        QVERIFY(runner && runner->IsRunning());
        TNetwork_Settings::GetDataCMD(ntPingTest, &panel);
        QCOMPARE(TNetwork_Settings::FProcess, runner);
        QVERIFY(runner->IsRunning());
        QCOMPARE(view.Started, 1);
        // Once the window no longer reports it, the next action replaces it.
        view.ChangeIP = false;
        TNetwork_Settings::GetDataCMD(ntPingTest, &panel);
        QVERIFY(!runner);
        QCOMPARE(view.Started, 2);
        QTRY_VERIFY(panel.Lines().contains(QStringLiteral("Success!")));
    }

    void identityHeaderGoesToTheWindow()
    {
        TNetworkViewRecorder view;
        TNetwork_Settings::FView = &view;
        TNetwork_Settings::LoadInfoHeaderNetwork();
        QCOMPARE(view.Header, (QStringList{TWindowsInfoProvider::GetComputerName(), TWindowsInfoProvider::GetUserName(),
                                           TWindowsInfoProvider::GetWindowsVersion()}));
    }

    // The replay drives the page it is given; an empty measurement counts
    // nothing and names no address.
    void replayDrivesTheGivenPage()
    {
        TSpeedViewRecorder view;
        TSpeedTest::FView = &view;
        TSpeedTest::StartTest();
        QVERIFY(!view.StartVisible);
        QCOMPARE(view.Rested, 1);
        QCOMPARE(view.CircleOpacity, Replay::RingOpacityPlaying);
        QVERIFY(view.CircleRunning);
        QCOMPARE(view.Titles, QStringList{QStringLiteral("Testando Download")});
        QCOMPARE(TSpeedTest::FTypeData, QStringLiteral("Download"));
        QVERIFY(view.Animation.Running());
        QCOMPARE(view.Animation.StopValue(), 0.0f);
        QCOMPARE(view.Animation.Duration(), Replay::CountUpDuration());

        TSpeedTest::StartSpeedUpload();
        QCOMPARE(TSpeedTest::FTypeData, QStringLiteral("Upload"));
        QVERIFY(view.Animation.Running());

        TSpeedTest::LoadInfosNetwork();
        QCOMPARE(view.Infos, (QStringList{QStringLiteral("Desconhecido"), QStringLiteral("Desconhecido"),
                                          TWindowsInfoProvider::GetWindowsVersion()}));
        QVERIFY(!view.Partial); // no reading, nothing to call partial
    }

    // No window at all: every operation that would update one returns
    // without effect, and a direct command still runs to its end.
    void nothingToUpdate()
    {
        TMemo panel;
        TNetwork_Settings::SetCommandTable(TCommandTable{{ntPingTest, Emit({"--line", "pong"})}});
        TNetwork_Settings::GetDataCMD(ntTestWMIRepo, &panel);
        TNetwork_Settings::LoadInfoHeaderNetwork();
        TSpeedTest::StartTest();
        TSpeedTest::LoadInfosNetwork();
        TSpeedTest::CloseBrowserBody();
        TNetwork_Settings::GetDataCMD(ntPingTest, &panel);
        QTRY_COMPARE(panel.Lines(), (QStringList{QStringLiteral("pong"), QStringLiteral("Success!")}));
    }
};

QTEST_GUILESS_MAIN(TstWindowless)
#include "tst_windowless.moc"
