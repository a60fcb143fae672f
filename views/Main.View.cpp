/*
 * Controller of the main window: it holds the page, sub-page, label and animation state that the
 * window's file reads through change signals, and it turns button clicks into page slides or
 * network commands. It registers itself as the view of TNetwork_Settings and TSpeedTest, which
 * call back into its setters. The speed replay runs as a chain of calls. SkAniStartClick asks the
 * window to play the start animation, and its end calls SkAniStartAnimationFinish. The count-up
 * animation's finish then fills the download card and schedules the upload pass, or fills the
 * upload and ping cards and resets the page. Network buttons go through RunAction, which reads the
 * action log afterwards to announce the outcome.
 */
#include "views/Main.View.h"

#include "platform/ProcessTree.h"

#include "config/Links.h"
#include "helpers/Helpers.HelpsAll.h"
#include "network/Network.ActionLog.h"
#include "network/Network.Settings.h"
#include "platform/Application.h"
#include "platform/FloatAnimation.h"
#include "platform/ProcessTree.h"
#include "platform/RunProcess.h"
#include "platform/ShellOpen.h"
#include "speedtest/Replay.h"
#include "speedtest/SpeedTest.h"
#include "views/Widgets.View.h"

#include <QEventLoop>
#include <QQuickWindow>

TFormMain *FormMain = nullptr;

namespace {
// A single file-wide value shared by every instance through the static SlideDuration and
// SetSlideDuration; it also sizes the fallback timeout of a slide.
int g_slideDuration = 300;
}

TFormMain::TFormMain()
    : TForm(QStringLiteral("views/FormMain.qml")), FMemoResultCMD(new TMemo(this)),
      FMessages(new TMessageHost(this, /*toasts=*/true))
{
    // Polls the measurement every 2 s until the network row has been filled; the processing timer
    // checks the running command once a second.
    TimerGetInfoNetwork.setInterval(2000);
    TimerProcessando.setInterval(1000);
    connect(&TimerGetInfoNetwork, &QTimer::timeout, this, &TFormMain::TimerGetInfoNetworkTimer);
    connect(&TimerProcessando, &QTimer::timeout, this, &TFormMain::TimerProcessandoTimer);

    // The count-up of the speed counter: each step rewrites the counter text, and its end fills a
    // card and moves the replay on.
    ALFloatAniDisplay = new TFloatAnimation(this);
    ALFloatAniDisplay->SetDuration(Replay::CountUpSeconds);
    ALFloatAniDisplay->OnProcess = [this](TFloatAnimation *) { ALFloatAniDisplayProcess(); };
    ALFloatAniDisplay->OnFinish = [this](TFloatAnimation *) { ALFloatAniDisplayFinish(); };

    // Static pointers shared with the two helpers; the destructor clears each one only if it still
    // points here, so it never wipes another window's registration.
    TNetwork_Settings::FView = this;
    TSpeedTest::FView = this;
}

TFormMain::~TFormMain()
{
    if (TNetwork_Settings::FView == this)
        TNetwork_Settings::FView = nullptr;
    if (TSpeedTest::FView == this)
        TSpeedTest::FView = nullptr;
}

void TFormMain::FormCreate()
{
    // Ticks from start-up on, while the window is still hidden.
    TimerGetInfoNetwork.start();
}

void TFormMain::WindowCreated()
{
    // Emitted on every state change, including minimise, so readers of Maximized must recheck
    // rather than assume it toggled.
    connect(Window(), &QWindow::windowStateChanged, this, &TFormMain::maximizedChanged);
}

void TFormMain::FormShow()
{
    // Checked once, in the background so the window paints at once; the
    // answer holds for the rest of the run.
    FConexaoNetPending = true;
    // Until the answer comes, SkAniStartClick treats the page as still loading.
    THelpsAll::CheckInternetAsync(this, [this](bool online) { FormShowChecked(online); });
}

void TFormMain::FormShowChecked(bool AOnline)
{
    FConexaoNetPending = false;
    if (AOnline) {
        FConexaoNet = true;
    } else {
        FConexaoNet = false;
        THelpsAll::DiscreetMenssage(this, QStringLiteral("Sem conexão com Internet!!"));
        SetSkLblTitle(QStringLiteral("Sem Internet!!"));
    }
    // The header is loaded whether or not the check succeeded.
    TNetwork_Settings::LoadInfoHeaderNetwork();
}

int TFormMain::SlideDuration()
{
    return g_slideDuration;
}

void TFormMain::SetSlideDuration(int ms)
{
    g_slideDuration = ms;
}

bool TFormMain::Maximized() const
{
    return WindowState() == TWindowState::wsMaximized;
}

void TFormMain::SetSkLblTitle(const QString &text)
{
    // Unchanged text emits nothing, so bindings are not re-evaluated needlessly.
    if (FSkLblTitle == text)
        return;
    FSkLblTitle = text;
    Q_EMIT skLblTitleChanged();
}

void TFormMain::SetHeaderNetwork(const QString &namePC, const QString &nomeUser, const QString &so)
{
    FSkblNamePC = namePC;
    FSklblNomeUser = nomeUser;
    FSkLblSO2 = so;
    Q_EMIT headerNetworkChanged();
}

void TFormMain::ShowElevatedScript(const QStringList &script, const QString &noEquivalent)
{
    // Each elevated action shows exactly its own script.
    if (FormWidgets)
        FormWidgets->ShowScript(script, this, noEquivalent);
}

void TFormMain::BuildDeferredParts()
{
    // One-way: once the deferred pages are asked for, the flag never returns to false.
    if (FPagesNeeded)
        return;
    // The window's file reads both: a page being built in the background is
    // finished at once.
    FPagesNeeded = true;
    Q_EMIT pagesNeededChanged();
}

void TFormMain::SetActiveTabWithTransition(TTabCon tab)
{
    // A click during a slide, or on the page already shown, is dropped rather than queued.
    if (FSliding || FTabConIndex == tab)
        return;
    // The incoming page must be there before the slide starts.
    BuildDeferredParts();
    const int from = FTabConIndex;
    // The window reads both before it places the pages: while a slide is
    // asked for, the outgoing page stays where it is until the slide moves it.
    SetSliding(true);
    // The index changes before the visibility check, so a hidden window still switches page, just
    // without animation.
    FTabConIndex = tab;
    Q_EMIT tabConIndexChanged();
    if (!Window() || !Window()->isVisible()) {
        // Nothing on screen to slide.
        SetSliding(false);
        return;
    }
    // A nested event loop makes the click handler wait for the slide while events keep flowing. It
    // ends on slideEnded, on application termination or on a timeout; with the default 300 ms the
    // timeout is 300 * 4 + 2000 = 3200 ms.
    QEventLoop loop;
    connect(this, &TFormMain::slideEnded, &loop, &QEventLoop::quit);
    connect(Application, &TApplication::terminating, &loop, &QEventLoop::quit);
    // Should the window never report the end, the handler still goes on.
    QTimer::singleShot(SlideDuration() * 4 + 2000, &loop, &QEventLoop::quit);
    Q_EMIT tabSlideRequested(from, tab);
    // If the window finished the slide synchronously inside tabSlideRequested, FSliding is already
    // false and slideEnded has already fired; entering the loop then would only wait for the
    // timeout.
    if (FSliding)
        loop.exec();
    // Clears the flag however the loop ended, timeout or termination included.
    SetSliding(false);
}

void TFormMain::TabSlideFinished()
{
    SetSliding(false);
    Q_EMIT slideEnded();
}

void TFormMain::SetSliding(bool sliding)
{
    if (FSliding == sliding)
        return;
    FSliding = sliding;
    Q_EMIT slidingChanged();
}

void TFormMain::SetSubMenu(TTabConSubMenu page)
{
    if (FTabConSubMenuIndex == page)
        return;
    FTabConSubMenuIndex = page;
    Q_EMIT tabConSubMenuIndexChanged();
}

void TFormMain::FormMouseDown()
{
    if (!Window())
        return;
    // Hands the drag to the window system; the signal lets the window's file react to the press.
    Window()->startSystemMove();
    Q_EMIT systemMoveStarted();
}

void TFormMain::Announce(const QString &text)
{
    Q_EMIT announcementRequested(text);
}

void TFormMain::SkSvgMinimizeClick()
{
    SetWindowState(TWindowState::wsMinimized);
}

void TFormMain::SkSvgFormResizeClick()
{
    SetWindowState(Maximized() ? TWindowState::wsNormal : TWindowState::wsMaximized);
}

void TFormMain::SkSvgCloseSistemClick()
{
    Application->Terminate();
}

void TFormMain::BtnHomeClick()
{
    SetActiveTabWithTransition(TabHome);
}

void TFormMain::BtnTesteVelocidadeClick()
{
    SetActiveTabWithTransition(TabSpeedTest);
}

void TFormMain::BtnInfosRedeClick()
{
    SetActiveTabWithTransition(TabNetwork);
    // Runs only after the slide has completed, because SetActiveTabWithTransition blocks until
    // then.
    SetSubMenu(TabInfo);
}

void TFormMain::BtnOutrosTestesClick()
{
    SetActiveTabWithTransition(TabNetwork);
    SetSubMenu(TabOutrosTestes);
    // Drops the previous command's output so the page opens empty.
    FMemoResultCMD->Clear();
}

void TFormMain::BtnAjustesClick()
{
    SetActiveTabWithTransition(TabNetwork);
    SetSubMenu(TabAjustes);
    FMemoResultCMD->Clear();
}

void TFormMain::BtnHelpClick()
{
    ShellOpen::Open(Links::ManualUrl());
}

void TFormMain::SpeedButton1Click()
{
    ShellOpen::Open(Links::SiteUrl());
}

// --- Speed page ---------------------------------------------------------------

void TFormMain::SetInfosNetwork(const QString &ip, const QString &provedor, const QString &so)
{
    FSkLblIP = ip;
    FSkLblProvedor = provedor;
    FSkLblSO = so;
    Q_EMIT infosNetworkChanged();
}

void TFormMain::SetSkLblParcialVisible(bool visible)
{
    if (FSkLblParcialVisible == visible)
        return;
    FSkLblParcialVisible = visible;
    Q_EMIT infosNetworkChanged();
}

void TFormMain::SetSkLblFalhouVisible(bool visible)
{
    if (FSkLblFalhouVisible == visible)
        return;
    FSkLblFalhouVisible = visible;
    Q_EMIT infosNetworkChanged();
}

void TFormMain::SetSkLblUploadNote(const QString &note)
{
    if (FSkLblUploadNote == note)
        return;
    FSkLblUploadNote = note;
    Q_EMIT infosNetworkChanged();
}

void TFormMain::SetSkLblVelocidadeDownload(const QString &text, const QString &unit)
{
    FSkLblVelocidadeDownload = text;
    FSkLblUnidadeDownload = unit;
    Q_EMIT speedCardsChanged();
}

void TFormMain::SetSkLblVelocidadeUpload(const QString &text, const QString &unit)
{
    FSkLblVelocidadeUpload = text;
    FSkLblUnidadeUpload = unit;
    Q_EMIT speedCardsChanged();
}

void TFormMain::SetSkLblPing(const QString &text, const QString &unit)
{
    FSkLblPing = text;
    FSkLblUnidadePing = unit;
    Q_EMIT speedCardsChanged();
}

void TFormMain::SetSkLblContadorVelocidade(const QString &text)
{
    if (FSkLblContadorVelocidade == text)
        return;
    FSkLblContadorVelocidade = text;
    Q_EMIT skLblContadorVelocidadeChanged();
}

void TFormMain::SetCountUpFormat(int decimals, const QString &unit)
{
    FCountUpDecimals = decimals;
    // Decimals are always stored, but only a change of unit emits a signal; the counter picks the
    // decimals up on its next step.
    if (FSkLblMbps == unit)
        return;
    FSkLblMbps = unit;
    Q_EMIT skLblMbpsChanged();
}

void TFormMain::SetSkAniStartVisible(bool visible)
{
    if (FSkAniStartVisible == visible)
        return;
    FSkAniStartVisible = visible;
    Q_EMIT skAniStartVisibleChanged();
}

void TFormMain::SetSkAniCircleRunning(bool running)
{
    if (FSkAniCircleRunning == running)
        return;
    FSkAniCircleRunning = running;
    Q_EMIT skAniCircleRunningChanged();
}

void TFormMain::SetSkAniCircleOpacity(qreal opacity)
{
    // Fuzzy comparison keeps tiny floating-point differences from emitting a change.
    if (qFuzzyCompare(FSkAniCircleOpacity, opacity))
        return;
    FSkAniCircleOpacity = opacity;
    Q_EMIT skAniCircleOpacityChanged();
}

void TFormMain::TimerGetInfoNetworkTimer()
{
    // The row is filled once, as soon as the measurement names an address
    // or the page is known to have failed.
    if (TSpeedTest::FSpeedTestData.UserIP.isEmpty() && TSpeedTest::FSpeedTestData.PageFailure.isEmpty())
        return;
    TSpeedTest::LoadInfosNetwork();
    TimerGetInfoNetwork.stop();
}

void TFormMain::SkAniStartClick()
{
    // Until the first show's check answers, as while the measurement is missing.
    if (FConexaoNetPending) {
        THelpsAll::DiscreetMenssage(this, QStringLiteral("Aguarde... Carregando informações!"));
        return;
    }
    if (!FConexaoNet) {
        THelpsAll::DiscreetMenssage(this, QStringLiteral("Sem conexão com Internet!!"));
        return;
    }
    if (!TSpeedTest::FSpeedTestData.PageFailure.isEmpty()) {
        THelpsAll::DiscreetMenssage(this, QStringLiteral("Sem medição: a página de medição falhou!!"));
        return;
    }
    if (TSpeedTest::FSpeedTestData.DownloadValue.isEmpty()) {
        THelpsAll::DiscreetMenssage(this, QStringLiteral("Aguarde... Carregando informações!"));
        return;
    }
    // From its beginning, also when a press comes while it plays.
    Q_EMIT skAniStartPlayRequested();
}

void TFormMain::SkAniStartAnimationFinish()
{
    TSpeedTest::StartTest();
}

void TFormMain::ALFloatAniDisplayProcess()
{
    // The animation's current value is formatted with the decimals chosen by SetCountUpFormat.
    SetSkLblContadorVelocidade(Replay::CounterText(ALFloatAniDisplay->CurrentValue(), FCountUpDecimals));
}

void TFormMain::ALFloatAniDisplayFinish()
{
    const TSpeedTestData &data = TSpeedTest::FSpeedTestData;
    // FTypeData names the pass that just finished; any other value leaves the page unchanged.
    if (TSpeedTest::FTypeData == QLatin1String("Download")) {
        const Replay::TCardFigure download = Replay::CardFigure(data.DownloadValue, data.DownloadUnit);
        SetSkLblVelocidadeDownload(download.Text, download.Unit);
        // The upload pass is started from a single-shot timer after Replay::PauseMs, not called
        // directly.
        SetSkLblTitle(QStringLiteral("Testando Upload"));
        // The pause before the upload pass is a timer: the window keeps
        // painting and answering meanwhile.
        QTimer::singleShot(Replay::PauseMs(), this, [] { TSpeedTest::StartSpeedUpload(); });
    } else if (TSpeedTest::FTypeData == QLatin1String("Upload")) {
        const Replay::TCardFigure upload = Replay::CardFigure(data.UploadValue, data.UploadUnit);
        SetSkLblVelocidadeUpload(upload.Text, upload.Unit);
        // A latency the page did not print has no unit after it.
        const bool latencyShown = Replay::CardFigure(data.Latency, QString()).Unit.size() > 0;
        SetSkLblPing(data.Latency, latencyShown ? QStringLiteral("ms") : QString());
        // Returns the page to rest: ring stopped and dimmed, counter back to "0" with no decimals
        // in mbps, and the start button shown again.
        SetSkAniCircleRunning(false);
        SetSkAniCircleOpacity(Replay::RingOpacityResting);
        SetCountUpFormat(0, QStringLiteral("mbps"));
        SetSkLblContadorVelocidade(QStringLiteral("0"));
        SetSkLblTitle(QStringLiteral("Teste de Velocidade"));
        SetSkAniStartVisible(true);
        Q_EMIT replayFinished();
    }
}

void TFormMain::SetRectProcessandoVisible(bool visible)
{
    if (FRectProcessandoVisible == visible)
        return;
    FRectProcessandoVisible = visible;
    Q_EMIT rectProcessandoVisibleChanged();
}

void TFormMain::TimerProcessandoTimer()
{
    // The process state is read before messages are pumped, so events handled during the pump do
    // not affect this tick's decision.
    const bool running = TNetwork_Settings::FProcess && TNetwork_Settings::FProcess->IsRunning();
    // Keeps the application's queued events moving while a command runs.
    if (Application)
        Application->ProcessMessages();
    if (running) {
        SetRectProcessandoVisible(true);
    } else {
        SetRectProcessandoVisible(false);
        // The timer stops once nothing is running; this is the only place FProcessing is cleared,
        // which releases BtnTrocaIPClick.
        TimerProcessando.stop();
        FProcessing = false;
    }
}

void TFormMain::RunAction(TNetworkType action)
{
    // The log size is taken beforehand so that only a record added by this command is announced.
    const std::size_t before = TActionLog::Records().size();
    // A command that cannot be started ends in the error box.
    TApplication::Guard([this, action] { TNetwork_Settings::GetDataCMD(action, FMemoResultCMD); });
    const auto &records = TActionLog::Records();
    // No new record, or a last record for a different action, means nothing is announced.
    if (records.size() <= before || records.back().Action != action)
        return;
    const TActionLog::TRecord &record = records.back();
    // The line that closed the output, as the panel shows it: "Success!" or
    // "Failed! ...".
    if (record.Status == TActionLog::TStatus::Success) {
        Announce(QStringLiteral("Success!"));
    } else if (record.Status == TActionLog::TStatus::Failed) {
        TExitStatus ended;
        ended.Signalled = record.Signal != 0;
        ended.Signal = record.Signal;
        // The logged exit code is converted to the unsigned width that TExitStatus holds before
        // FailureText words it.
        ended.Code = std::uint32_t(record.ExitCode);
        Announce(QString::fromStdString(FailureText(ended)));
    }
}

void TFormMain::BtnDataNetworkClick() { RunAction(ntComputerInfo); }
void TFormMain::BtnTabelaEnderecoClick() { RunAction(ntShowArpTable); }
void TFormMain::BtnTestPingClick() { RunAction(ntPingTest); }
void TFormMain::BtnNoDestinoClick() { RunAction(ntTraceRoute); }
void TFormMain::BtnTesteWMIClick() { RunAction(ntTestWMIRepo); }
void TFormMain::BtnQualidadeConexaoClick() { RunAction(ntLinkQualityTest); }
void TFormMain::BtnRepararWMIClick() { RunAction(ntRepairWMIRepo); }
void TFormMain::BtnRedefinirIPClick() { RunAction(ntResetTCPStack); }
void TFormMain::BtnLimparCacheDNSClick() { RunAction(ntClearDNS); }
void TFormMain::BtnRedefinirNetBiosClick() { RunAction(ntResetNetbios); }
void TFormMain::BtnResetarRedeClick() { RunAction(ntResetNetworkComponents); }
void TFormMain::BtnValidarWindowsClick() { RunAction(ntValidateRestoreSystemFiles); }
void TFormMain::BtnRestaurarUpdateClick() { RunAction(ntRestoreWindowsUpdate); }

void TFormMain::BtnTrocaIPClick()
{
    // Refuses a second IP change while FProcessing is set, until TimerProcessandoTimer sees the
    // command end.
    if (FProcessing)
        return;
    FProcessing = true;
    RunAction(ntChangeIP);
}
