// The main window's first show and the speed page: the network row, the
// start press and its checks, the replay of the stored measurement phase by
// phase, the cards, and a window that keeps answering during the pause.
// Connectivity answers come from a loopback server; long animations are
// shortened through the time-scale seam except in the real-duration replay.
#include "app/Forms.h"
#include "views/Splash.view.h"
#include "network/FMX.Windows.DeviceInfo.h"
#include "platform/Application.h"
#include "platform/FloatAnimation.h"
#include "platform/LottieItem.h"
#include "speedtest/Replay.h"
#include "speedtest/SpeedTest.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Widgets.View.h"

#include "tools/LoopbackHttpServer.h"
#include "tools/LottieCoverage.h"

#include "tools/WindowTest.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Builds a stored measurement with the three figures and, unless given, a fixed provider and
// address. The two location fields are always the same, and units and the final or estimated flags
// keep their defaults; callers that need them set them on the returned copy, as uploadCaption and
// replayOfFiguresWithUnits do.
TSpeedTestData Measurement(const QString &download, const QString &upload, const QString &latency,
                           const QString &provider = QStringLiteral("Provedor Exemplo"),
                           const QString &ip = QStringLiteral("203.0.113.7"))
{
    TSpeedTestData data;
    data.DownloadValue = download;
    data.UploadValue = upload;
    data.Latency = latency;
    data.Provider = provider;
    data.UserIP = ip;
    data.UserLocation = QStringLiteral("Curitiba, BR");
    data.ServerLocations = QStringLiteral("São Paulo, BR");
    return data;
}

// One observed change of the page while a replay runs.
struct TEvent
{
    // Milliseconds on FClock since the last Record call, as stamped by Log.
    qint64 At;
    QString What; // "phase", "title", "counter", "download", "upload", "ping", "start", "ring"
    // The text shown for title, counter and card events; "shown"/"hidden" for the start button and
    // "running"/"stopped" for the ring; the new FTypeData for a phase event.
    QString Value;
    QString Phase; // FTypeData when it happened
};

} // namespace

// Each test builds its own application and main window through ShowMain (or by hand), and cleanup
// drops it. One loopback server, made in initTestCase, answers every connectivity check. FOnline
// and FAnswerDelayMs decide that answer at the moment a request arrives. Record, WatchPhase and
// Log turn the page's change signals and the phase marker into a timed list of TEvent. Events,
// First and Counts read that list after a replay has ended.
class TestSpeedPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TLoopbackHttpServer> FServer;
    // Read by the server's handler at each request: true answers 204, false answers 503. Changing
    // it affects only checks made afterwards, as connectionLostLaterIsNotNoticed relies on.
    std::atomic<bool> FOnline{true};
    // The check's answer comes this late (0: at once).
    std::atomic<int> FAnswerDelayMs{0};
    // Owns the application and, through it, the forms; reset in cleanup, so each test starts from
    // a fresh window.
    std::unique_ptr<TApplication> FApp;
    // Collects the messages the recording application reports; the replay tests require it to stay
    // empty.
    QStringList FErrors;
    // The log of one recorded run, emptied by each Record call and appended to only through Log.
    QList<TEvent> FEvents;
    QElapsedTimer FClock;
    // The FTypeData value WatchPhase saw last, so that a phase event is logged only when the
    // marker changes.
    QString FLastPhase;
    // A zero-interval timer that polls the phase marker; stopped in cleanup.
    QTimer FPhaseWatch;

    QQuickWindow *Window() const { return FormMain->Window(); }
    // Looks the item up by object name inside the main form; the result may be null, which callers
    // check where it matters.
    QQuickItem *Item(const char *name) const { return FindItem(FormMain, name); }
    // Null when the item is missing or is not a LottieItem, because qobject_cast checks the type.
    LottieItem *Lottie(const char *name) const { return qobject_cast<LottieItem *>(Item(name)); }

    // Sets the variable that points the program's check at the loopback server, and FOnline, which
    // the server reads when the request comes in to choose between 204 and 503.
    void PointConnectivity(bool online)
    {
        FOnline = online;
        qputenv("QUILLMAR_CONNECTIVITY_URL", FServer->Url("/generate_204"));
    }

    // Counts the requests the server has recorded so far. Tests read it before and after a wait to
    // prove that no further check was made.
    int ConnectivityChecks() const { return int(FServer->Requests().size()); }

    // The main window alone, shown as at the hand-over, on the speed page;
    // unless told otherwise, once its check has answered.
    void ShowMain(bool online, bool waitForTheCheck = true)
    {
        PointConnectivity(online);
        // Errors from this application are routed into FErrors.
        FApp = RecordingApplication(&FErrors);
        // Only the main form is created, unlike firstShowThroughTheHandOver, which registers every
        // form the way the program does.
        FApp->CreateForm(FormMain);
        FApp->CreateForms();
        FormMain->Show();
        // The check normally answers within the 6 s given here; firstShowWithAPendingVerdict skips
        // this wait to watch the pending state.
        if (waitForTheCheck)
            QTRY_VERIFY_WITH_TIMEOUT(!FormMain->FConexaoNetPending, 6000);
        QVERIFY(QTest::qWaitForWindowExposed(Window()));
        // The press moves to the speed tab; the next two checks confirm both the tab index and the
        // visible page.
        FormMain->BtnTesteVelocidadeClick();
        QCOMPARE(FormMain->TabConIndex(), int(TFormMain::TabSpeedTest));
        QVERIFY(Item("TabSpeedTest")->isVisible());
    }

    // Where the named items lie in the window.
    QList<QRectF> SceneBoxes(const QStringList &names) const
    {
        // Missing items yield an empty rectangle, so the list keeps one entry per name and two
        // lists still compare index by index.
        QList<QRectF> out;
        for (const QString &name : names) {
            QQuickItem *item = FindItem(FormMain, name);
            out << (item ? item->mapRectToScene(QRectF(QPointF(), item->size())) : QRectF());
        }
        return out;
    }

    // Clicks the centre of the start animation, converted to window coordinates. QVERIFY in a void
    // helper only returns from it, so a hidden start button fails the test here.
    void Press()
    {
        QQuickItem *start = Item("SkAniStart");
        QVERIFY(start && start->isVisible());
        const QPoint centre = start->mapToScene(QPointF(start->width() / 2, start->height() / 2)).toPoint();
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    // Reads the text of every toast label under the bottom dock, in child order. Tests compare
    // these lists to count how many messages appeared and in which order.
    QStringList DiscreetTexts() const
    {
        QStringList texts;
        for (QQuickItem *bar : Item("BottomDock")->childItems())
            if (auto *label = bar->findChild<QQuickItem *>("MensagemToast"))
                texts << label->property("text").toString();
        return texts;
    }

    // Stamps each event with the elapsed time and the phase marker at that moment, so an event's
    // Phase is the phase during which the change happened.
    void Log(const QString &what, const QString &value)
    {
        FEvents.append({FClock.elapsed(), what, value, TSpeedTest::FTypeData});
    }

    void Record()
    {
        // Clearing and restarting the clock make At relative to this call, and the press that
        // follows comes after it.
        FEvents.clear();
        FClock.start();
        // Starting from the current marker means the first phase event is the first change, not
        // the value already present.
        FLastPhase = TSpeedTest::FTypeData;
        connect(FormMain, &TFormMain::skLblTitleChanged, this, [this] { Log("title", FormMain->SkLblTitle()); });
        connect(FormMain, &TFormMain::skLblContadorVelocidadeChanged, this,
                [this] { Log("counter", FormMain->SkLblContadorVelocidade()); });
        connect(FormMain, &TFormMain::skAniStartVisibleChanged, this,
                [this] { Log("start", FormMain->SkAniStartVisible() ? "shown" : "hidden"); });
        connect(FormMain, &TFormMain::skAniCircleRunningChanged, this,
                [this] { Log("ring", FormMain->SkAniCircleRunning() ? "running" : "stopped"); });
        // Snapshots of the three card texts. The lambda is mutable, so it keeps and updates its
        // own copies: when speedCardsChanged fires, only the cards whose text really changed are
        // logged. For example, the download going from "0" to "95" logs one download event, not an
        // upload or ping one.
        QString download = FormMain->SkLblVelocidadeDownload(), upload = FormMain->SkLblVelocidadeUpload(),
                ping = FormMain->SkLblPing();
        connect(FormMain, &TFormMain::speedCardsChanged, this, [this, download, upload, ping]() mutable {
            if (download != FormMain->SkLblVelocidadeDownload())
                Log("download", download = FormMain->SkLblVelocidadeDownload());
            if (upload != FormMain->SkLblVelocidadeUpload())
                Log("upload", upload = FormMain->SkLblVelocidadeUpload());
            if (ping != FormMain->SkLblPing())
                Log("ping", ping = FormMain->SkLblPing());
        });
        // The phase marker is a plain variable: watched on every turn.
        connect(&FPhaseWatch, &QTimer::timeout, this, &TestSpeedPage::WatchPhase, Qt::UniqueConnection);
        // With interval 0 the timer fires at each turn of the event loop, so a phase change is
        // seen at the next turn.
        FPhaseWatch.start(0);
    }

    void WatchPhase()
    {
        if (TSpeedTest::FTypeData != FLastPhase) {
            FLastPhase = TSpeedTest::FTypeData;
            Log("phase", FLastPhase);
        }
    }

    // The page at rest. It is also true before any press, which is why tests pair it with
    // FTypeData being "Upload" or with a non-empty log.
    bool Idle() const
    {
        return FormMain->SkAniStartVisible() && !FormMain->SkAniCircleRunning() &&
               FormMain->SkLblTitle() == QLatin1String("Teste de Velocidade") &&
               FormMain->SkLblContadorVelocidade() == QLatin1String("0");
    }

    QList<TEvent> Events(const QString &what) const
    {
        QList<TEvent> found;
        for (const TEvent &e : FEvents)
            if (e.What == what)
                found << e;
        return found;
    }

    // Returns the earliest matching event in the log, or null when none matched.
    const TEvent *First(const QString &what, const QString &value) const
    {
        for (const TEvent &e : FEvents)
            if (e.What == what && e.Value == value)
                return &e;
        return nullptr;
    }

    // Counter texts shown during the `phase` count-up, in order (the reset
    // to "0" once the ring has stopped is not part of a count-up).
    QStringList Counts(const QString &phase) const
    {
        QStringList counts;
        for (const TEvent &e : FEvents) {
            if (e.What == QLatin1String("ring") && e.Value == QLatin1String("stopped"))
                break;
            if (e.What == QLatin1String("counter") && e.Phase == phase)
                counts << e.Value;
        }
        return counts;
    }

    // Checks one pass of the counter: never down, from 0 to the figure plus
    // one (only "0" for a figure that is no number), with as many decimals as
    // the figure has (the decimal comma) and whole numbers otherwise.
    void CheckPass(const QStringList &counts, const QString &figure)
    {
        // The number of digits the counter must show after the comma, taken from the stored
        // figure.
        const int decimals = Replay::DecimalsOf(figure);
        double previous = 0;
        for (const QString &c : counts) {
            const qsizetype comma = c.indexOf(u',');
            // For example, "8,5" has the comma at index 1 and size 3, so one digit follows it; a
            // text without a comma counts as zero digits.
            QCOMPARE(comma < 0 ? 0 : c.size() - comma - 1, qsizetype(decimals));
            bool ok = false;
            const double value = QString(c).replace(u',', u'.').toDouble(&ok);
            QVERIFY2(ok, qPrintable(c));
            // Each value must be at least the one before it; the message lists the whole pass.
            QVERIFY2(value >= previous, qPrintable(counts.join(' ')));
            previous = value;
        }
        // An empty list means the counter never changed during the phase, which counts as showing
        // "0".
        const QString last = counts.isEmpty() ? QStringLiteral("0") : counts.last();
        const float stop = Replay::StopValueFor(figure);
        // The last count must be the stop value's text, or "0" when the stop value is 0 (a figure
        // that is not a number). For example, "95" has stop 96, so the last count is "96".
        QCOMPARE(last, stop == 0 ? QStringLiteral("0") : Replay::CounterText(stop, decimals));
        bool whole = false;
        // Only whole figures take this check: "7.5" fails toInt and is skipped. "2147483647"
        // passes and its expected last count, 2147483648, fits in the qint64.
        const qint64 figureValue = figure.toInt(&whole);
        if (whole)
            QCOMPARE(last, QString::number(figureValue + 1));
    }

private Q_SLOTS:
    void initTestCase()
    {
        FServer = std::make_unique<TLoopbackHttpServer>([this](const TLoopbackRequest &, QTcpSocket *socket) {
            // The 204 answer is written by hand with Connection: close. The choice is made when
            // the request arrives, not when the answer is sent.
            const QByteArray answer = FOnline ? QByteArray("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n")
                                              : TLoopbackHttpServer::Status(503, "Service Unavailable");
            // The socket is the context object, so if it is destroyed before the delay ends, the
            // answer is dropped instead of being written to a dead socket.
            QTimer::singleShot(FAnswerDelayMs.load(), socket,
                               [socket, answer] { TLoopbackHttpServer::Answer(socket, answer); });
        });
        // Set once for all tests, since every test shows the main window again.
        TFormMain::SetSlideDuration(60);
    }

    void init()
    {
        // The measurement and the phase marker are static and outlive each test's application, so
        // they are emptied before every test.
        TSpeedTest::FSpeedTestData = TSpeedTestData{};
        TSpeedTest::FTypeData.clear();
        // Every test but wholeReplayAtRealDurations runs with replay durations scaled down; that
        // test sets the scale back to 1.0 itself.
        Replay::SetTimeScale(0.05);
        FErrors.clear();
    }

    void cleanup()
    {
        // Later tests expect the check to answer at once.
        FAnswerDelayMs = 0;
        FPhaseWatch.stop();
        // The watch is stopped first; dropping the application then destroys the forms the test
        // used.
        FApp.reset();
        Replay::SetTimeScale(1.0);
    }

    void cleanupTestCase() { FServer.reset(); }

    // ---- first show -----------------------------------------------------

    void firstShowThroughTheHandOver_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    // Goes the way the program starts: every form registered, the first main form shown, then the
    // hand-over to FormMain, with up to 15 s allowed for it.
    void firstShowThroughTheHandOver()
    {
        QFETCH(bool, online);
        PointConnectivity(online);
        // A plain application here, not the recording one, so errors are not collected.
        FApp = std::make_unique<TApplication>();
        RegisterForms(*FApp);
        FApp->CreateForms();
        FApp->MainForm()->Show();
        // Online, the measurement would take its seconds: hand over now.
        if (online)
            TSpeedTest::CloseBrowser();
        QTRY_VERIFY_WITH_TIMEOUT(FormMain->Visible(), 15000);
        // After the hand-over, the application's main form has become FormMain.
        QCOMPARE(FApp->MainForm(), FormMain);
        QTRY_VERIFY_WITH_TIMEOUT(!FormMain->FConexaoNetPending, 6000);

        // The verdict follows the server's answer: 204 online, 503 offline.
        QCOMPARE(FormMain->FConexaoNet, online);
        QCOMPARE(FormMain->SkLblTitle(),
                 online ? QStringLiteral("Teste de Velocidade") : QStringLiteral("Sem Internet!!"));
        // Offline, exactly one toast is shown; online, none.
        QCOMPARE(DiscreetTexts(), online ? QStringList() : QStringList{QStringLiteral("Sem conexão com Internet!!")});
        // The identity header is filled either way.
        QCOMPARE(FormMain->SkblNamePC(), TWindowsInfoProvider::GetComputerName());
        QCOMPARE(FormMain->SklblNomeUser(), TWindowsInfoProvider::GetUserName());
        QCOMPARE(FormMain->SkLblSO2(), TWindowsInfoProvider::GetWindowsVersion());
        // The QML text matches the form's property, so the title reached the scene.
        QCOMPARE(Item("SkLblTitle")->property("text").toString(), FormMain->SkLblTitle());
        // Once: nothing more is checked or shown later on.
        const int checks = ConnectivityChecks();
        // A quiet 300 ms in which neither the request count nor the toast count may grow.
        QTest::qWait(300);
        QCOMPARE(ConnectivityChecks(), checks);
        QCOMPARE(DiscreetTexts().size(), online ? 0 : 1);
    }

    // The check answers late: the window paints and answers meanwhile; the
    // start press answers as while the measurement is missing; then the
    // verdict's effects follow in the order of an immediate answer.
    void firstShowWithAPendingVerdict_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void firstShowWithAPendingVerdict()
    {
        QFETCH(bool, online);
        // With a 1500 ms delay, the check is still pending while the window is shown and pressed.
        FAnswerDelayMs = 1500;
        ShowMain(online, /*waitForTheCheck=*/false);
        QVERIFY(FormMain->FConexaoNetPending);
        // The first frame appears while the verdict is still pending, so painting does not wait
        // for the check.
        QTRY_VERIFY(FormMain->FrameShown());
        QVERIFY(FormMain->FConexaoNetPending);
        // Until the answer arrives, the connection counts as absent and the header still shows
        // "Carregando...".
        QVERIFY(!FormMain->FConexaoNet);
        QCOMPARE(FormMain->SkLblTitle(), QStringLiteral("Teste de Velocidade"));
        QCOMPARE(FormMain->SkblNamePC(), QStringLiteral("Carregando..."));
        TSpeedTest::FSpeedTestData = Measurement("95", "2", "14");
        Press();
        const QString waiting = QStringLiteral("Aguarde... Carregando informações!");
        QTRY_COMPARE(DiscreetTexts(), QStringList{waiting});
        // The press did not start the start animation, although a measurement is stored.
        QVERIFY(!Lottie("SkAniStart")->isRunning());

        // Once the verdict arrives, its effects are checked against the server's answer.
        QTRY_VERIFY_WITH_TIMEOUT(!FormMain->FConexaoNetPending, 6000);
        QCOMPARE(FormMain->FConexaoNet, online);
        QCOMPARE(FormMain->SkLblTitle(),
                 online ? QStringLiteral("Teste de Velocidade") : QStringLiteral("Sem Internet!!"));
        const QString offline = QStringLiteral("Sem conexão com Internet!!");
        // Offline, the verdict adds its own toast after the waiting one; online, nothing is added.
        QTRY_COMPARE(DiscreetTexts(), online ? QStringList{waiting} : (QStringList{waiting, offline}));
        QCOMPARE(FormMain->SkblNamePC(), TWindowsInfoProvider::GetComputerName());
        // A later offline press repeats the offline toast, giving three messages in all.
        if (!online) {
            Press();
            QTRY_COMPARE(DiscreetTexts(), (QStringList{waiting, offline, offline}));
        }
    }

    void connectionLostLaterIsNotNoticed()
    {
        ShowMain(true);
        QVERIFY(FormMain->FConexaoNet);
        const int checks = ConnectivityChecks();
        // The server would now answer 503, but no new request is made, so the page keeps its
        // online verdict.
        FOnline = false;
        Press(); // no measurement: the waiting message, not the offline one
        // Compared at once, without a wait, right after the press.
        QCOMPARE(DiscreetTexts(), QStringList{QStringLiteral("Aguarde... Carregando informações!")});
        QVERIFY(FormMain->FConexaoNet);
        // The press caused no new connectivity request.
        QCOMPARE(ConnectivityChecks(), checks);
        QCOMPARE(FormMain->SkLblTitle(), QStringLiteral("Teste de Velocidade"));
    }

    // ---- the page at rest -----------------------------------------------

    void pageAtRest()
    {
        ShowMain(true);
        // Fixed heights of the header and title rows at rest.
        QCOMPARE(Item("LayHeaderDataNetwork")->height(), 115.0);
        QCOMPARE(Item("LayHeaderDataSpeed")->height(), 166.0);
        QCOMPARE(Item("SkLblTitle")->height(), 53.0);
        QVERIFY(Item("Line19"));
        for (const char *lay : {"LayIP", "LayProvider", "LaySO", "RectCardDownload", "RectCardUpload", "RectCardPing"})
            QVERIFY2(Item(lay), lay);
        for (const char *label : {"SkLblIP", "SkLblProvedor", "SkLblSO"})
            QCOMPARE(Item(label)->property("text").toString(), QStringLiteral("Carregando..."));
        for (const char *label :
             {"SkLblVelocidadeDownload", "SkLblVelocidadeUpload", "SkLblPing", "SkLblContadorVelocidade"})
            QCOMPARE(Item(label)->property("text").toString(), QStringLiteral("0"));
        QCOMPARE(Item("SkLblTitle")->property("text").toString(), QStringLiteral("Teste de Velocidade"));
        QCOMPARE(Item("SkLblMbps")->property("text").toString(), QStringLiteral("mbps"));
        QCOMPARE(Item("SkLblMbps")->height(), 56.0);

        LottieItem *ring = Lottie("SkAniCircle");
        QVERIFY(ring && ring->isValid());
        QCOMPARE(ring->size(), QSizeF(881, 356));
        // 0.2 is the resting opacity; the replay test sees the ring fade to 0.8 while it runs and
        // back to 0.2 afterwards.
        QCOMPARE(ring->opacity(), 0.2);
        QVERIFY(!ring->isRunning());
        QVERIFY(ring->loop());
        QQuickItem *counter = Item("SkLblContadorVelocidade");
        // The counter is a child of the ring, so it moves with it.
        QCOMPARE(counter->parentItem(), ring);
        QCOMPARE(counter->size(), QSizeF(881, 274));
        QCOMPARE(counter->property("font").value<QFont>().pixelSize(), 180);

        LottieItem *start = Lottie("SkAniStart");
        QVERIFY(start && start->isValid());
        QCOMPARE(start->size(), QSizeF(441, 250));
        QVERIFY(start->isVisible());
        QVERIFY(!start->isRunning());
        QVERIFY(!start->loop());
        QVERIFY(start->acceptsClicks());
        // The start animation rests at progress 0.03, the same frame it returns to when hidden
        // during a replay.
        QVERIFY(qAbs(start->progress() - 0.03) < 1e-6);
        // The start button and the ring share the same centre in scene coordinates.
        QCOMPARE(start->mapToScene(QPointF(start->width() / 2, start->height() / 2)),
                 ring->mapToScene(QPointF(ring->width() / 2, ring->height() / 2)));
    }

    // ---- the look drawn for its boxes ------------------------------------

    // However many lines a value takes, the three captions share a baseline.
    void headerCaptionsShareABaseline_data()
    {
        QTest::addColumn<QString>("system");
        // Rows of one, two and three lines for the system value.
        QTest::newRow("one line") << "Debian";
        QTest::newRow("wraps") << "Debian GNU/Linux 12 (bookworm)";
        QTest::newRow("three lines") << "Debian GNU/Linux 12 (bookworm) Server Edition with extras";
    }

    void headerCaptionsShareABaseline()
    {
        QFETCH(QString, system);
        ShowMain(true);
        // Only the system text varies between rows; address and provider stay short.
        FormMain->SetInfosNetwork(QStringLiteral("203.0.113.7"), QStringLiteral("Provedor"), system);
        // A short wait so the layout settles after the text changes.
        QTest::qWait(50);
        QQuickItem *page = Item("TabSpeedTest");
        QList<qreal> baselines;
        for (const char *name : {"SkLblIPCaption", "SkLblProvedorCaption", "SkLblSOCaption"}) {
            QQuickItem *caption = Item(name);
            QVERIFY2(caption, name);
            // Each caption's baseline is mapped into page coordinates, so captions with different
            // parents can be compared.
            baselines << caption->mapToItem(page, QPointF(0, caption->baselineOffset())).y();
        }
        // QCOMPARE on qreal compares fuzzily, so the baselines must agree, not merely come close.
        QCOMPARE(baselines.at(1), baselines.at(0));
        QCOMPARE(baselines.at(2), baselines.at(0));
        // Every value stays inside the header.
        QQuickItem *header = Item("LayHeaderDataNetwork");
        for (const char *name : {"SkLblIP", "SkLblProvedor", "SkLblSO"}) {
            const QRectF box = Item(name)->mapRectToItem(header, QRectF(QPointF(), Item(name)->size()));
            // Each value's box lies between the top and the bottom of the header, even when it
            // wraps to three lines.
            QVERIFY2(box.top() >= 0 && box.bottom() <= header->height(), name);
        }
    }

    // The card's title and its underline stand on the card's axis, like the
    // value below; the title's icon sits just left of it.
    void cardTitlesStandOnTheCardsAxis()
    {
        ShowMain(true);
        for (const char *name : {"RectCardDownload", "RectCardUpload", "RectCardPing"}) {
            QQuickItem *card = Item(name);
            QQuickItem *title = nullptr;
            QQuickItem *icon = nullptr;
            // findChildren searches all descendants. The title is found by its text, and the last
            // SvgIcon found is taken as the icon.
            for (QQuickItem *child : card->findChildren<QQuickItem *>()) {
                const QString text = child->property("text").toString();
                if (text == QLatin1String("Download") || text == QLatin1String("Upload") || text == QLatin1String("Ping"))
                    title = child;
                if (child->inherits("SvgIcon"))
                    icon = child;
            }
            QVERIFY2(title && icon, name);
            const qreal axis = card->width() / 2;
            const QRectF titleBox = title->mapRectToItem(card, QRectF(QPointF(), title->size()));
            // The title's centre may lie at most 1 px from the card's vertical axis.
            QVERIFY2(qAbs(titleBox.center().x() - axis) <= 1, name);
            const QRectF iconBox = icon->mapRectToItem(card, QRectF(QPointF(), icon->size()));
            QCOMPARE(iconBox.size(), QSizeF(50, 42));
            // The icon's right edge touches the title's left edge exactly.
            QCOMPARE(iconBox.right(), titleBox.left());
            QVERIFY2(iconBox.left() >= 0, name);
        }
    }

    // A reading taken before the page finished gets a "parcial" caption in
    // the download card, in the captions' look; it moves nothing and covers
    // neither the card's title nor its icon. A final reading shows none.
    void partialCaptionMovesNothing()
    {
        ShowMain(true);
        const QStringList names{"RectCardDownload", "RectCardUpload", "RectCardPing", "SkLblVelocidadeDownload",
                                "SkLblTitle", "SkAniStart", "SkAniCircle", "SkLblIP", "LayHeaderDataSpeed"};
        const auto boxes = [&] { return SceneBoxes(names); };
        QQuickItem *note = Item("SkLblParcial");
        QVERIFY(note);
        QVERIFY(!note->isVisible());
        // A final reading fills the row (its values may take more lines) and
        // shows no caption.
        TSpeedTestData partial = Measurement("91", "2", "14");
        partial.DownloadFinal = true;
        TSpeedTest::FSpeedTestData = partial;
        TSpeedTest::LoadInfosNetwork();
        QTest::qWait(50);
        QVERIFY(!note->isVisible());
        // The reference boxes are taken with a final reading, so the values already fill the row.
        const QList<QRectF> before = boxes();

        partial.DownloadFinal = false;
        TSpeedTest::FSpeedTestData = partial;
        TSpeedTest::LoadInfosNetwork();
        // QTRY, because the caption's visibility may update a turn after loading.
        QTRY_VERIFY(note->isVisible());
        QCOMPARE(note->property("text").toString(), QStringLiteral("parcial"));
        QCOMPARE(boxes(), before);
        // The captions' look: the header captions' font and colour.
        QQuickItem *caption = Item("SkLblIPCaption");
        QCOMPARE(note->property("font").value<QFont>(), caption->property("font").value<QFont>());
        QCOMPARE(note->property("color").value<QColor>(), caption->property("color").value<QColor>());
        QQuickItem *card = Item("RectCardDownload");
        // contentWidth is the drawn text's width, so the test checks where the caption is drawn
        // rather than the label's whole width.
        const QRectF noteBox = note->mapRectToItem(card, QRectF(QPointF(), QSizeF(note->property("contentWidth").toReal(),
                                                                                   note->height())));
        QVERIFY(QRectF(QPointF(), card->size()).contains(noteBox));
        // Hidden children and the caption itself are skipped; only the title and the icon must
        // stay clear of the caption.
        for (QQuickItem *child : card->findChildren<QQuickItem *>()) {
            if (child == note || !child->isVisible())
                continue;
            const bool title = child->property("text").toString() == QLatin1String("Download");
            if (title || child->inherits("SvgIcon"))
                QVERIFY(!child->mapRectToItem(card, QRectF(QPointF(), child->size())).intersects(noteBox));
        }

        // Back to a final reading, the caption hides again and the layout is still the same.
        partial.DownloadFinal = true;
        TSpeedTest::FSpeedTestData = partial;
        TSpeedTest::LoadInfosNetwork();
        QTRY_VERIFY(!note->isVisible());
        QCOMPARE(boxes(), before);
    }

    // The upload card names its figure for what it is: the estimate from the
    // download, a reading taken while the page still measured, or neither.
    // The caption moves nothing.
    void uploadCaption_data()
    {
        QTest::addColumn<bool>("estimated");
        QTest::addColumn<bool>("final");
        QTest::addColumn<QString>("caption");
        // An estimate shows "estimativa", a partial measured upload shows "parcial", and a final
        // one shows no caption.
        QTest::newRow("estimate") << true << false << "estimativa";
        QTest::newRow("measured, partial") << false << false << "parcial";
        QTest::newRow("measured, final") << false << true << "";
    }
    void uploadCaption()
    {
        QFETCH(bool, estimated);
        QFETCH(bool, final);
        QFETCH(QString, caption);
        ShowMain(true);
        QQuickItem *note = Item("SkLblUploadNote");
        QVERIFY(note);
        QVERIFY(!note->isVisible());
        const QStringList names{"RectCardDownload", "RectCardUpload", "RectCardPing", "SkLblVelocidadeUpload",
                                "SkLblUnidadeUpload", "SkLblTitle", "SkAniStart", "LayHeaderDataSpeed"};
        const QList<QRectF> before = SceneBoxes(names);
        TSpeedTestData data = Measurement("100", "2", "14");
        data.UploadEstimated = estimated;
        data.UploadFinal = final;
        // The download is final, so only the upload card's caption is in play.
        data.DownloadFinal = true;
        TSpeedTest::FSpeedTestData = data;
        TSpeedTest::LoadInfosNetwork();
        // QTRY on the form's property, then a short wait so the item follows before its visibility
        // is checked.
        QTRY_COMPARE(FormMain->SkLblUploadNote(), caption);
        QTest::qWait(50);
        QCOMPARE(note->isVisible(), !caption.isEmpty());
        QCOMPARE(note->property("text").toString(), caption);
        QCOMPARE(SceneBoxes(names), before);
        // With no caption there is nothing to place, so the final row ends here.
        if (caption.isEmpty())
            return;
        // Over the caption row's free end: neither the title nor its icon.
        QQuickItem *card = Item("RectCardUpload");
        const QRectF noteBox = note->mapRectToItem(
            card, QRectF(QPointF(), QSizeF(note->property("contentWidth").toReal(), note->height())));
        QVERIFY(QRectF(QPointF(), card->size()).contains(noteBox));
        for (QQuickItem *child : card->findChildren<QQuickItem *>()) {
            if (child == note || !child->isVisible())
                continue;
            if (child->property("text").toString() == QLatin1String("Upload") || child->inherits("SvgIcon"))
                QVERIFY(!child->mapRectToItem(card, QRectF(QPointF(), child->size())).intersects(noteBox));
        }
    }

    // The particle ring lies whole between the title and the page's bottom
    // edge, and none of it crosses the unit under the counter.
    void particleRingFitsItsSpaceAndClearsTheUnit()
    {
        ShowMain(true);
        LottieItem *ring = Lottie("SkAniCircle");
        QQuickItem *page = Item("TabSpeedTest");
        QQuickItem *title = Item("SkLblTitle");
        QQuickItem *unit = Item("SkLblMbps");
        const QRectF content = ring->contentRect();
        // The ring's content origin in page coordinates, where the coverage tracing places each
        // frame.
        const QPointF origin = ring->mapToItem(page, content.topLeft());
        // The room above the ring ends at the bottom edge of the title.
        const qreal top = title->mapToItem(page, QPointF(0, title->height())).y();

        // The unit's glyphs, where its centred line is drawn.
        const QFont font = unit->property("font").value<QFont>();
        const QFontMetricsF metrics(font);
        const QString text = unit->property("text").toString();
        // The text is centred, so its line starts at (width minus advance) / 2: a 100 px label
        // with a 60 px advance starts at x 20, at the label's baseline.
        const QPointF baseline = unit->mapToItem(page, QPointF((unit->width() - metrics.horizontalAdvance(text)) / 2,
                                                                unit->baselineOffset()));
        // The ink box is a quick first test; the glyph path then excludes the empty space between
        // and inside the letters.
        const QRectF ink = metrics.tightBoundingRect(text).translated(baseline);
        QPainterPath glyphs;
        glyphs.addText(baseline, font, text);

        // Every seventh frame is traced: 0, 7, 14 and so on, up to the last frame.
        for (int frame = 0; frame < ring->frameCount(); frame += 7) {
            const TLottieCoverage coverage = LottieCoverage(ring, frame, origin, [&](const QRectF &pixel) {
                return ink.intersects(pixel) && glyphs.intersects(pixel);
            });
            const QRectF drawn = coverage.Drawn;
            const bool onUnit = coverage.Touches;
            // The drawn area must lie between the title's bottom and the page's bottom edge, and
            // the message gives both ranges.
            QVERIFY2(drawn.top() >= top && drawn.bottom() <= page->height(),
                     qPrintable(QStringLiteral("frame %1: drawn %2..%3, room %4..%5")
                                    .arg(frame).arg(drawn.top()).arg(drawn.bottom()).arg(top).arg(page->height())));
            QVERIFY2(!onUnit, qPrintable(QStringLiteral("frame %1 crosses the unit").arg(frame)));
        }
    }

    // ---- the network row ------------------------------------------------

    void networkRow_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("shownProvider");
        QTest::newRow("both") << "203.0.113.7"
                              << "Provedor Exemplo"
                              << "Provedor Exemplo";
        QTest::newRow("empty provider") << "203.0.113.7"
                                        << ""
                                        << "Desconhecido";
        QTest::newRow("Unknown as stored") << "Unknown"
                                           << "Unknown"
                                           << "Unknown";
        QTest::newRow("markup stays text") << " 198.51.100.1 "
                                           << "<b>ISP</b> &amp; Co"
                                           << "<b>ISP</b> &amp; Co";
    }
    void networkRow()
    {
        QFETCH(QString, ip);
        QFETCH(QString, provider);
        QFETCH(QString, shownProvider);
        // Offline on purpose: the address timer runs regardless of the verdict.
        ShowMain(false);
        QVERIFY(FormMain->TimerGetInfoNetwork.isActive());
        QCOMPARE(FormMain->TimerGetInfoNetwork.interval(), 2000);
        // While no address is stored, the row keeps waiting and the timer polls.
        FormMain->TimerGetInfoNetworkTimer();
        QVERIFY(FormMain->TimerGetInfoNetwork.isActive());
        QCOMPARE(FormMain->SkLblIP(), QStringLiteral("Carregando..."));

        TSpeedTest::FSpeedTestData = Measurement("95", "2", "14", provider, ip);
        // The timer polls every 2000 ms, so 5 s allows two ticks after the address is stored; the
        // timer stops once it has filled the row.
        QTRY_VERIFY_WITH_TIMEOUT(!FormMain->TimerGetInfoNetwork.isActive(), 5000);
        QCOMPARE(Item("SkLblIP")->property("text").toString(), ip);
        QCOMPARE(Item("SkLblProvedor")->property("text").toString(), shownProvider);
        QCOMPARE(Item("SkLblSO")->property("text").toString(), TWindowsInfoProvider::GetWindowsVersion());
        for (const char *label : {"SkLblIP", "SkLblProvedor", "SkLblSO"})
            QCOMPARE(Item(label)->property("textFormat").toInt(), int(Qt::PlainText));
    }

    void loadInfosNetworkWithoutAddress()
    {
        ShowMain(true);
        // With both fields empty, loading right away shows "Desconhecido" for both, without
        // waiting for a timer.
        TSpeedTest::FSpeedTestData = Measurement("95", "2", "14", "", "");
        TSpeedTest::LoadInfosNetwork();
        QCOMPARE(FormMain->SkLblIP(), QStringLiteral("Desconhecido"));
        QCOMPARE(FormMain->SkLblProvedor(), QStringLiteral("Desconhecido"));
    }

    // ---- the start press ------------------------------------------------

    void pressChecks_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("message");
        // Offline gives the offline message whether or not a measurement is stored; online without
        // a measurement gives the waiting message.
        QTest::newRow("offline, no measurement") << false << ""
                                                 << "Sem conexão com Internet!!";
        QTest::newRow("offline, with measurement") << false << "95"
                                                   << "Sem conexão com Internet!!";
        QTest::newRow("online, no measurement") << true << ""
                                                << "Aguarde... Carregando informações!";
    }
    void pressChecks()
    {
        QFETCH(bool, online);
        QFETCH(QString, download);
        QFETCH(QString, message);
        ShowMain(online);
        // An offline show has already added its toast; only the messages after it are compared.
        const QStringList atShow = DiscreetTexts();
        if (!download.isEmpty())
            TSpeedTest::FSpeedTestData = Measurement(download, "2", "14");
        // Every press gives its message again and nothing else.
        Press();
        QTest::qWait(100);
        Press();
        QTest::qWait(500);
        // Two presses add exactly two messages, one each.
        QCOMPARE(DiscreetTexts().mid(atShow.size()), (QStringList{message, message}));
        QVERIFY(!Lottie("SkAniStart")->isRunning());
        QVERIFY(FormMain->SkAniStartVisible());
        // No phase began and the display animation never started.
        QCOMPARE(TSpeedTest::FTypeData, QString());
        QVERIFY(!FormMain->ALFloatAniDisplay->Running());
    }

    // ---- the replay -----------------------------------------------------

    void replay_data()
    {
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("upload");
        QTest::addColumn<QString>("latency");
        QTest::newRow("95 / 2") << "95"
                                << "2"
                                << "14";
        QTest::newRow("zero download") << "0"
                                       << "0"
                                       << "3";
        QTest::newRow("estimated upload") << "100"
                                          << "2"
                                          << "21";
        QTest::newRow("Unknown download") << "Unknown"
                                          << "7"
                                          << "Unknown";
        QTest::newRow("Unknown upload") << "40"
                                        << "Unknown"
                                        << "9";
        // The largest whole figure; its expected stop value is 2147483648.
        QTest::newRow("largest figure") << "2147483647"
                                        << "1"
                                        << "1";
    }
    void replay()
    {
        QFETCH(QString, download);
        QFETCH(QString, upload);
        QFETCH(QString, latency);
        ShowMain(true);
        TSpeedTest::FSpeedTestData = Measurement(download, upload, latency);
        // Recording starts before the press, so the start animation's events are logged as well.
        Record();
        Press();
        LottieItem *start = Lottie("SkAniStart");
        LottieItem *ring = Lottie("SkAniCircle");
        // Starting: the start button plays its one-shot animation.
        QVERIFY(start->isRunning());
        QCOMPARE(FormMain->SkLblTitle(), QStringLiteral("Teste de Velocidade"));
        QCOMPARE(TSpeedTest::FTypeData, QString());

        // Download count-up: the button hidden at its resting frame, the ring
        // playing and fading in.
        QTRY_COMPARE_WITH_TIMEOUT(TSpeedTest::FTypeData, QStringLiteral("Download"), 6000);
        QCOMPARE(FormMain->SkLblTitle(), QStringLiteral("Testando Download"));
        QVERIFY(!start->isVisible());
        QVERIFY(qAbs(start->progress() - 0.03) < 1e-6);
        QVERIFY(ring->isRunning());
        QTRY_COMPARE(ring->opacity(), 0.8);

        // The end of the upload pass: the marker stays "Upload" at rest, and a non-empty log
        // excludes the state before the press.
        QTRY_VERIFY_WITH_TIMEOUT(!FEvents.isEmpty() && Idle() && TSpeedTest::FTypeData == QLatin1String("Upload"),
                                 10000);
        QTRY_COMPARE(ring->opacity(), 0.2);
        QVERIFY(!ring->isRunning());
        QVERIFY(start->isVisible());

        // The phases in order, each title where it belongs.
        QStringList phases;
        for (const TEvent &e : Events("phase"))
            phases << e.Value;
        // Exactly two phase changes happen in one replay.
        QCOMPARE(phases, (QStringList{"Download", "Upload"}));
        QStringList titles;
        for (const TEvent &e : Events("title"))
            titles << e.Value;
        QCOMPARE(titles, (QStringList{"Testando Download", "Testando Upload", "Teste de Velocidade"}));

        CheckPass(Counts("Download"), download);
        CheckPass(Counts("Upload"), upload);

        // The download card is set when the pause begins; the counter keeps
        // its last figure through the pause.
        const TEvent *downloadCard = First("download", download);
        const TEvent *pauseTitle = First("title", "Testando Upload");
        const TEvent *uploadPhase = First("phase", "Upload");
        QVERIFY(pauseTitle && uploadPhase);
        if (download != QLatin1String("0")) {
            QVERIFY(downloadCard);
            QVERIFY(downloadCard->At <= pauseTitle->At);
        } else {
            QCOMPARE(FormMain->SkLblVelocidadeDownload(), QStringLiteral("0"));
        }
        // Any counter change after the pause title must already belong to the upload phase, so the
        // counter holds still through the pause.
        for (const TEvent &e : FEvents)
            if (e.What == QLatin1String("counter") && e.At > pauseTitle->At)
                QVERIFY2(e.Phase == QLatin1String("Upload"), "the counter changed during the pause");
        // Upload and ping cards at the end of the upload pass.
        for (const char *card : {"upload", "ping"})
            for (const TEvent &e : Events(card))
                QCOMPARE(e.Phase, QStringLiteral("Upload"));
        QCOMPARE(FormMain->SkLblVelocidadeDownload(), download);
        QCOMPARE(FormMain->SkLblVelocidadeUpload(), upload);
        QCOMPARE(FormMain->SkLblPing(), latency);
        QCOMPARE(Item("SkLblVelocidadeDownload")->property("text").toString(), download);
        QCOMPARE(Item("SkLblVelocidadeUpload")->property("text").toString(), upload);
        QCOMPARE(Item("SkLblPing")->property("text").toString(), latency);
        // At rest the counter is back to "0".
        QCOMPARE(Item("SkLblContadorVelocidade")->property("text").toString(), QStringLiteral("0"));
        QVERIFY(FErrors.isEmpty());
    }

    void secondReplayKeepsTheCardsUntilEachPhaseEnds()
    {
        ShowMain(true);
        TSpeedTest::FSpeedTestData = Measurement("95", "2", "14");
        Press();
        // The first replay must end before the second measurement is stored and recorded.
        QTRY_VERIFY_WITH_TIMEOUT(TSpeedTest::FTypeData == QLatin1String("Upload") && Idle(), 10000);
        QCOMPARE(FormMain->SkLblVelocidadeDownload(), QStringLiteral("95"));

        TSpeedTest::FSpeedTestData = Measurement("300", "8", "30");
        Record();
        Press();
        QTRY_COMPARE_WITH_TIMEOUT(TSpeedTest::FTypeData, QStringLiteral("Download"), 6000);
        // The previous figures stay on the cards while the new pass counts.
        QCOMPARE(FormMain->SkLblVelocidadeDownload(), QStringLiteral("95"));
        QCOMPARE(FormMain->SkLblVelocidadeUpload(), QStringLiteral("2"));
        QCOMPARE(FormMain->SkLblPing(), QStringLiteral("14"));
        QTRY_VERIFY_WITH_TIMEOUT(TSpeedTest::FTypeData == QLatin1String("Upload"), 5000);
        // After the download pass only the download card has the new figure; upload and ping
        // change at the end of the upload pass.
        QCOMPARE(FormMain->SkLblVelocidadeDownload(), QStringLiteral("300"));
        QCOMPARE(FormMain->SkLblVelocidadeUpload(), QStringLiteral("2"));
        QCOMPARE(FormMain->SkLblPing(), QStringLiteral("14"));
        QTRY_VERIFY_WITH_TIMEOUT(Idle(), 5000);
        QCOMPARE(FormMain->SkLblVelocidadeUpload(), QStringLiteral("8"));
        QCOMPARE(FormMain->SkLblPing(), QStringLiteral("30"));
    }

    void pressDuringTheStartAnimationRestartsIt()
    {
        ShowMain(true);
        TSpeedTest::FSpeedTestData = Measurement("95", "2", "14");
        Record();
        LottieItem *start = Lottie("SkAniStart");
        Press();
        // The first press is allowed to play past 0.4 so that the restart is plain to see.
        QTRY_VERIFY_WITH_TIMEOUT(start->progress() > 0.4, 3000);
        const qint64 secondPress = FClock.elapsed();
        Press();
        // The second press sends the animation back near its start at once and keeps it running.
        QVERIFY(start->progress() < 0.2);
        QVERIFY(start->isRunning());
        // The replay began once, a whole start animation after the second
        // press (as the phase watch saw it, at its next turn).
        QTRY_VERIFY_WITH_TIMEOUT(First("phase", "Download"), 6000);
        const TEvent *began = First("phase", "Download");
        // The replay began at least 2900 ms after the second press although the time scale is
        // 0.05, so the start animation runs at its own length.
        QVERIFY2(began->At - secondPress >= 2900, qPrintable(QString::number(began->At - secondPress)));
        QTRY_VERIFY_WITH_TIMEOUT(TSpeedTest::FTypeData == QLatin1String("Upload") && Idle(), 10000);
        // Two phase events and one download title prove that a single replay ran.
        QCOMPARE(Events("phase").size(), 2);
        int downloads = 0;
        for (const TEvent &e : Events("title"))
            downloads += e.Value == QLatin1String("Testando Download");
        QCOMPARE(downloads, 1);
    }

    // The count-up restarts from inside its own finish callback.
    void countUpRestartsFromItsFinish()
    {
        TFloatAnimation animation;
        // A short pass to 10. Each finish records the final value and starts again until the third
        // pass.
        animation.SetDuration(0.1);
        animation.SetStopValue(10);
        int passes = 0;
        QList<float> lastValues;
        animation.OnFinish = [&](TFloatAnimation *Sender) {
            lastValues << Sender->CurrentValue();
            if (++passes < 3)
                Sender->Start();
        };
        animation.Start();
        // Right after Start the value is 0.
        QCOMPARE(animation.CurrentValue(), 0.0f);
        QTRY_COMPARE_WITH_TIMEOUT(passes, 3, 3000);
        QVERIFY(!animation.Running());
        // Each of the three passes ended exactly at its stop value.
        QCOMPARE(lastValues, (QList<float>{10, 10, 10}));
    }

    // Figures as the page printed them: the count-up goes to the decimal
    // figure (plus one, as for whole figures) showing its decimals with the
    // comma, the counter's unit is the figure's, and the cards show the
    // figure with the decimal comma and its unit in the cards' lower case;
    // a figure the page did not print has no unit. Nothing moves or resizes.
    void replayOfFiguresWithUnits_data()
    {
        QTest::addColumn<QStringList>("download"); // stored figure, unit, card text, card unit
        QTest::addColumn<QStringList>("upload");
        QTest::newRow("870 Kbps / 350 Kbps") << QStringList{"870", "Kbps", "870", "kbps"}
                                             << QStringList{"350", "Kbps", "350", "kbps"};
        // A stored "7.5" is shown as "7,5"; "0,9" already has the comma.
        QTest::newRow("7.5 Mbps / 0,9 Mbps") << QStringList{"7.5", "Mbps", "7,5", "mbps"}
                                             << QStringList{"0,9", "Mbps", "0,9", "mbps"};
        QTest::newRow("1.2 Gbps / 940 Mbps") << QStringList{"1.2", "Gbps", "1,2", "gbps"}
                                             << QStringList{"940", "Mbps", "940", "mbps"};
        // A figure the page did not print shows no unit, in the counter or on the card.
        QTest::newRow("Unknown download") << QStringList{"Unknown", "", "Unknown", ""}
                                          << QStringList{"0", "Mbps", "0", "mbps"};
    }
    void replayOfFiguresWithUnits()
    {
        QFETCH(QStringList, download);
        QFETCH(QStringList, upload);
        ShowMain(true);
        const QStringList names{"RectCardDownload", "RectCardUpload", "RectCardPing", "SkLblVelocidadeDownload",
                                "SkLblUnidadeDownload", "SkLblVelocidadeUpload", "SkLblUnidadeUpload",
                                "SkLblContadorVelocidade", "SkLblMbps", "SkLblTitle", "LayHeaderDataSpeed"};
        const auto boxes = [&] { return SceneBoxes(names); };
        const QList<QRectF> before = boxes();
        TSpeedTestData data = Measurement(download[0], upload[0], "14");
        data.DownloadUnit = download[1];
        data.UploadUnit = upload[1];
        TSpeedTest::FSpeedTestData = data;
        Record();
        // Records the counter's unit each time it changes, to check it against the units of the
        // passes.
        QStringList counterUnits;
        connect(FormMain, &TFormMain::skLblMbpsChanged, this,
                [&] { counterUnits << Item("SkLblMbps")->property("text").toString(); });
        Press();
        QTRY_VERIFY_WITH_TIMEOUT(!FEvents.isEmpty() && Idle() && TSpeedTest::FTypeData == QLatin1String("Upload"),
                                 15000);
        CheckPass(Counts("Download"), download[0]);
        CheckPass(Counts("Upload"), upload[0]);
        // The counter's unit follows each pass, and is back to "mbps" at rest.
        QCOMPARE(Item("SkLblMbps")->property("text").toString(), QStringLiteral("mbps"));
        for (const QString &unit : counterUnits)
            QVERIFY2(unit == download[3] || unit == upload[3] || unit == QLatin1String("mbps"), qPrintable(unit));
        QCOMPARE(Item("SkLblVelocidadeDownload")->property("text").toString(), download[2]);
        QCOMPARE(Item("SkLblUnidadeDownload")->property("text").toString(), download[3]);
        QCOMPARE(Item("SkLblVelocidadeUpload")->property("text").toString(), upload[2]);
        QCOMPARE(Item("SkLblUnidadeUpload")->property("text").toString(), upload[3]);
        // Ping's unit stays "ms".
        QCOMPARE(Item("SkLblUnidadePing")->property("text").toString(), QStringLiteral("ms"));
        // No box moved or changed size through the whole replay.
        QCOMPARE(boxes(), before);
        QVERIFY(FErrors.isEmpty());
    }

    // The counter's unit while a pass runs is the unit of its figure.
    void counterUnitDuringThePasses()
    {
        ShowMain(true);
        TSpeedTestData data = Measurement("870", "1.2", "14");
        data.DownloadUnit = QStringLiteral("Kbps");
        data.UploadUnit = QStringLiteral("Gbps");
        TSpeedTest::FSpeedTestData = data;
        QStringList seen;
        // Logs the phase and the unit each time the counter changes, only when that pair differs
        // from the last logged one, so repeats collapse.
        connect(FormMain, &TFormMain::skLblContadorVelocidadeChanged, this, [&] {
            const QString unit = Item("SkLblMbps")->property("text").toString();
            if (!TSpeedTest::FTypeData.isEmpty() && (seen.isEmpty() || seen.last() != TSpeedTest::FTypeData + unit))
                seen << TSpeedTest::FTypeData + unit;
        });
        Press();
        QTRY_VERIFY_WITH_TIMEOUT(Idle() && TSpeedTest::FTypeData == QLatin1String("Upload"), 15000);
        // The last pair is the counter's reset to "0" at rest, when the unit is back to "mbps"
        // while the marker still reads "Upload".
        QCOMPARE(seen, (QStringList{"Downloadkbps", "Uploadgbps", "Uploadmbps"}));
    }

    void stopValuesAndCounterText_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<float>("stop");
        // Whole figures stop at one past the figure: 95 gives 96 and 0 gives 1.
        QTest::newRow("95") << "95" << 96.0f;
        QTest::newRow("0") << "0" << 1.0f;
        // Anything that is not a number gives 0, including a figure too large, two separators or a
        // separator with no decimals after it.
        QTest::newRow("Unknown") << "Unknown" << 0.0f;
        QTest::newRow("empty") << "" << 0.0f;
        QTest::newRow("too large") << "99999999999" << 0.0f;
        QTest::newRow("largest") << "2147483647" << 2147483648.0f;
        // A dot or a comma both give 8.5 for a figure of 7.5, and 0.9 gives 1.9.
        QTest::newRow("7.5") << "7.5" << 8.5f;
        QTest::newRow("7,5") << "7,5" << 8.5f;
        QTest::newRow("0.9") << "0.9" << 1.9f;
        QTest::newRow("two separators") << "1.2.3" << 0.0f;
        QTest::newRow("separator without decimals") << "7." << 0.0f;
    }
    void stopValuesAndCounterText()
    {
        QFETCH(QString, figure);
        QFETCH(float, stop);
        QCOMPARE(Replay::StopValueFor(figure), stop);
        // Whole counter texts are cut toward zero: 95.99 shows "95", and -0.7 shows "0".
        QCOMPARE(Replay::CounterText(95.99f), QStringLiteral("95"));
        QCOMPARE(Replay::CounterText(96.0f), QStringLiteral("96"));
        QCOMPARE(Replay::CounterText(0.4f), QStringLiteral("0"));
        QCOMPARE(Replay::CounterText(-0.7f), QStringLiteral("0"));
        // With decimals: cut toward zero, the decimal comma; a stop value a
        // hair below its decimal figure in single precision still shows it.
        QCOMPARE(Replay::CounterText(8.5f, 1), QStringLiteral("8,5"));
        QCOMPARE(Replay::CounterText(8.3f, 1), QStringLiteral("8,3"));
        // With one decimal, 8.29 is cut to "8,2", not rounded to "8,3".
        QCOMPARE(Replay::CounterText(8.29f, 1), QStringLiteral("8,2"));
        QCOMPARE(Replay::CounterText(0.0f, 1), QStringLiteral("0,0"));
        QCOMPARE(Replay::CounterText(1.25f, 2), QStringLiteral("1,25"));
        QCOMPARE(Replay::DecimalsOf(QStringLiteral("7,5")), 1);
        // The test expects 2 decimals for "0.125".
        QCOMPARE(Replay::DecimalsOf(QStringLiteral("0.125")), 2);
        QCOMPARE(Replay::DecimalsOf(QStringLiteral("95")), 0);
        QCOMPARE(Replay::DecimalsOf(QStringLiteral("Unknown")), 0);
    }

    // ---- real durations ---------------------------------------------------

    // A whole replay at its own durations, with the window answering during
    // the pause between the two count-ups.
    void wholeReplayAtRealDurations()
    {
        // Overrides init's 0.05; cleanup sets 1.0 again in any case.
        Replay::SetTimeScale(1.0);
        ShowMain(true);
        TSpeedTest::FSpeedTestData = Measurement("95", "2", "14");
        Record();
        // Ticks and frames are counted only during the pause, when the title reads "Testando
        // Upload" but the marker is still "Download".
        int ticks = 0, frames = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (FormMain->SkLblTitle() == QLatin1String("Testando Upload") &&
                TSpeedTest::FTypeData == QLatin1String("Download"))
                ++ticks;
        });
        connect(Window(), &QQuickWindow::frameSwapped, this, [&] {
            if (FormMain->SkLblTitle() == QLatin1String("Testando Upload") &&
                TSpeedTest::FTypeData == QLatin1String("Download"))
                ++frames;
        });
        // A 20 ms timer that would fire often during the pause if the event loop keeps turning.
        ticker.start(20);
        Press();
        QTRY_VERIFY_WITH_TIMEOUT(TSpeedTest::FTypeData == QLatin1String("Download"), 6000);
        // Counting up: 96 after its 13 s, kept through the pause.
        QTRY_VERIFY_WITH_TIMEOUT(FormMain->SkLblTitle() == QLatin1String("Testando Upload"), 16000);
        // 96 is the figure 95 plus one, still shown when the pause begins.
        QCOMPARE(FormMain->SkLblContadorVelocidade(), QStringLiteral("96"));
        QCOMPARE(FormMain->SkLblVelocidadeDownload(), QStringLiteral("95"));
        QCOMPARE(Item("SkLblTitle")->property("text").toString(), QStringLiteral("Testando Upload"));
        // The window answers a click during the pause.
        QQuickItem *menu = Item("BtnTesteVelocidade");
        // A click on the menu button during the pause must be handled; the run must still end at
        // rest within 20 s.
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier,
                          menu->mapToScene(QPointF(menu->width() / 2, menu->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(Idle() && TSpeedTest::FTypeData == QLatin1String("Upload"), 20000);

        const TEvent *download = First("phase", "Download");
        const TEvent *pause = First("title", "Testando Upload");
        const TEvent *upload = First("phase", "Upload");
        const TEvent *idle = First("title", "Teste de Velocidade");
        QVERIFY(download && pause && upload && idle);
        // The download phase began at least 2900 ms after the press, the length of the start
        // animation.
        QVERIFY2(download->At >= 2900, qPrintable(QString::number(download->At)));
        // The 13 s download count-up, with 50 ms of slack.
        QVERIFY2(pause->At - download->At >= 12950, qPrintable(QString::number(pause->At - download->At)));
        // The pause between the two passes must last at least 950 ms.
        QVERIFY2(upload->At - pause->At >= 950, qPrintable(QString::number(upload->At - pause->At)));
        // The upload count-up also takes its 13 s.
        QVERIFY2(idle->At - upload->At >= 12950, qPrintable(QString::number(idle->At - upload->At)));
        CheckPass(Counts("Download"), "95");
        // The timers kept running and the window kept painting in the pause.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY2(frames >= 1, qPrintable(QString::number(frames)));
        QCOMPARE(FormMain->SkLblVelocidadeUpload(), QStringLiteral("2"));
        QCOMPARE(FormMain->SkLblPing(), QStringLiteral("14"));
    }
};

// QTEST_MAIN creates the application and runs every private slot in order.
QTEST_MAIN(TestSpeedPage)
#include "tst_speedpage.moc"
