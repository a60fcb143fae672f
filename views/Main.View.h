#pragma once

#include "helpers/Messages.h"
#include "network/Network.Settings.h"
#include "platform/Form.h"
#include "platform/Memo.h"
#include "speedtest/SpeedTest.h"

#include <QTimer>

class TFloatAnimation;

// The main window: title bar, side menu, the three pages and their timers.
class TFormMain : public TForm, public INetworkView, public ISpeedTestView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application object")

    Q_PROPERTY(int TabConIndex READ TabConIndex NOTIFY tabConIndexChanged)
    Q_PROPERTY(int TabConSubMenuIndex READ TabConSubMenuIndex NOTIFY tabConSubMenuIndexChanged)
    Q_PROPERTY(int SlideDuration READ SlideDuration CONSTANT)
    // A page slide has been asked for and has not ended yet.
    Q_PROPERTY(bool Sliding READ Sliding NOTIFY slidingChanged)
    Q_PROPERTY(TMemo *MemoResultCMD READ MemoResultCMD CONSTANT)
    // The window's transient messages, toasts included.
    Q_PROPERTY(TMessageHost *Messages READ Messages CONSTANT)
    Q_PROPERTY(bool Maximized READ Maximized NOTIFY maximizedChanged)
    // The pages behind the home page are built after the window's first
    // frame, in the background; needed earlier, at once.
    Q_PROPERTY(bool PagesNeeded READ PagesNeeded NOTIFY pagesNeededChanged)
    // Texts of labels that the program fills.
    Q_PROPERTY(QString SkLblTitle READ SkLblTitle NOTIFY skLblTitleChanged)
    Q_PROPERTY(QString SkblNamePC READ SkblNamePC NOTIFY headerNetworkChanged)
    Q_PROPERTY(QString SklblNomeUser READ SklblNomeUser NOTIFY headerNetworkChanged)
    Q_PROPERTY(QString SkLblSO2 READ SkLblSO2 NOTIFY headerNetworkChanged)
    // The speed page: its top row, result cards, counter, ring and start button.
    Q_PROPERTY(QString SkLblIP READ SkLblIP NOTIFY infosNetworkChanged)
    Q_PROPERTY(QString SkLblProvedor READ SkLblProvedor NOTIFY infosNetworkChanged)
    Q_PROPERTY(QString SkLblSO READ SkLblSO NOTIFY infosNetworkChanged)
    // The measurement was read before the page had finished it.
    Q_PROPERTY(bool SkLblParcialVisible READ SkLblParcialVisible NOTIFY infosNetworkChanged)
    // The page failed to load: there is no measurement.
    Q_PROPERTY(bool SkLblFalhouVisible READ SkLblFalhouVisible NOTIFY infosNetworkChanged)
    // The upload card's caption: "estimativa", "parcial" or empty.
    Q_PROPERTY(QString SkLblUploadNote READ SkLblUploadNote NOTIFY infosNetworkChanged)
    Q_PROPERTY(QString SkLblVelocidadeDownload READ SkLblVelocidadeDownload NOTIFY speedCardsChanged)
    Q_PROPERTY(QString SkLblVelocidadeUpload READ SkLblVelocidadeUpload NOTIFY speedCardsChanged)
    // The cards' unit labels, in the unit the page printed ("kbps", "mbps").
    Q_PROPERTY(QString SkLblUnidadeDownload READ SkLblUnidadeDownload NOTIFY speedCardsChanged)
    Q_PROPERTY(QString SkLblUnidadeUpload READ SkLblUnidadeUpload NOTIFY speedCardsChanged)
    Q_PROPERTY(QString SkLblUnidadePing READ SkLblUnidadePing NOTIFY speedCardsChanged)
    // The counter's unit label.
    Q_PROPERTY(QString SkLblMbps READ SkLblMbps NOTIFY skLblMbpsChanged)
    Q_PROPERTY(QString SkLblPing READ SkLblPing NOTIFY speedCardsChanged)
    Q_PROPERTY(QString SkLblContadorVelocidade READ SkLblContadorVelocidade NOTIFY skLblContadorVelocidadeChanged)
    Q_PROPERTY(bool SkAniStartVisible READ SkAniStartVisible NOTIFY skAniStartVisibleChanged)
    Q_PROPERTY(bool SkAniCircleRunning READ SkAniCircleRunning NOTIFY skAniCircleRunningChanged)
    Q_PROPERTY(qreal SkAniCircleOpacity READ SkAniCircleOpacity NOTIFY skAniCircleOpacityChanged)
    // The processing card under the output panel.
    Q_PROPERTY(bool RectProcessandoVisible READ RectProcessandoVisible NOTIFY rectProcessandoVisibleChanged)

public:
    enum TTabCon { TabHome = 0, TabSpeedTest = 1, TabNetwork = 2 };
    Q_ENUM(TTabCon)
    enum TTabConSubMenu { TabInfo = 0, TabOutrosTestes = 1, TabAjustes = 2 };
    Q_ENUM(TTabConSubMenu)

    TFormMain();
    ~TFormMain() override;

    // Internet reachable when the window was first shown.
    bool FConexaoNet = false;
    // The first show's check has not answered yet; FConexaoNet keeps its
    // initial value meanwhile.
    bool FConexaoNetPending = false;
    // A change-IP command was started and the runner has not been seen idle since.
    bool FProcessing = false;

    QTimer TimerGetInfoNetwork;
    QTimer TimerProcessando;

    int TabConIndex() const { return FTabConIndex; }
    int TabConSubMenuIndex() const { return FTabConSubMenuIndex; }
    bool Maximized() const;
    TMemo *MemoResultCMD() const { return FMemoResultCMD; }
    TMessageHost *Messages() const { return FMessages; }

    QString SkLblTitle() const { return FSkLblTitle; }
    void SetSkLblTitle(const QString &text) override;
    QString SkblNamePC() const { return FSkblNamePC; }
    QString SklblNomeUser() const { return FSklblNomeUser; }
    QString SkLblSO2() const { return FSkLblSO2; }
    void SetHeaderNetwork(const QString &namePC, const QString &nomeUser, const QString &so) override;

    // The speed page's count-up: drives no property, only the counter.
    TFloatAnimation *ALFloatAniDisplay = nullptr;
    TFloatAnimation *CountUp() const override { return ALFloatAniDisplay; }
    QString SkLblIP() const { return FSkLblIP; }
    QString SkLblProvedor() const { return FSkLblProvedor; }
    QString SkLblSO() const { return FSkLblSO; }
    void SetInfosNetwork(const QString &ip, const QString &provedor, const QString &so) override;
    bool SkLblParcialVisible() const { return FSkLblParcialVisible; }
    void SetSkLblParcialVisible(bool visible) override;
    bool SkLblFalhouVisible() const { return FSkLblFalhouVisible; }
    void SetSkLblFalhouVisible(bool visible) override;
    QString SkLblUploadNote() const { return FSkLblUploadNote; }
    void SetSkLblUploadNote(const QString &note) override;
    QString SkLblVelocidadeDownload() const { return FSkLblVelocidadeDownload; }
    QString SkLblVelocidadeUpload() const { return FSkLblVelocidadeUpload; }
    QString SkLblUnidadeDownload() const { return FSkLblUnidadeDownload; }
    QString SkLblUnidadeUpload() const { return FSkLblUnidadeUpload; }
    QString SkLblUnidadePing() const { return FSkLblUnidadePing; }
    QString SkLblPing() const { return FSkLblPing; }
    void SetSkLblVelocidadeDownload(const QString &text, const QString &unit = QStringLiteral("mbps"));
    void SetSkLblVelocidadeUpload(const QString &text, const QString &unit = QStringLiteral("mbps"));
    void SetSkLblPing(const QString &text, const QString &unit = QStringLiteral("ms"));
    QString SkLblContadorVelocidade() const { return FSkLblContadorVelocidade; }
    void SetSkLblContadorVelocidade(const QString &text);
    QString SkLblMbps() const { return FSkLblMbps; }
    void SetCountUpFormat(int decimals, const QString &unit) override;
    bool SkAniStartVisible() const { return FSkAniStartVisible; }
    void SetSkAniStartVisible(bool visible) override;
    // Stops the start button's animation on its resting frame.
    void RestSkAniStart() override { Q_EMIT skAniStartRestRequested(); }
    bool SkAniCircleRunning() const { return FSkAniCircleRunning; }
    void SetSkAniCircleRunning(bool running) override;
    // The ring fades to a new opacity (0.2 s, linear).
    qreal SkAniCircleOpacity() const { return FSkAniCircleOpacity; }
    void SetSkAniCircleOpacity(qreal opacity) override;
    bool RectProcessandoVisible() const { return FRectProcessandoVisible; }
    void SetRectProcessandoVisible(bool visible);

    // Slide duration of the page control, in ms; tests may shorten it.
    static int SlideDuration();
    static void SetSlideDuration(int ms);

    // Goes to a page with the slide and returns when the slide has finished;
    // messages keep being handled meanwhile. Nothing happens when the page is
    // already shown or another slide is running.
    void SetActiveTabWithTransition(TTabCon tab);
    bool Sliding() const { return FSliding; }
    bool PagesNeeded() const { return FPagesNeeded; }
    void BuildDeferredParts() override;

    void FormCreate() override;
    void FormShow() override;

    // What the network tools ask of the window.
    bool ChangeIPInProgress() const override { return FProcessing; }
    void CommandStarted() override { TimerProcessando.start(); }
    void ShowElevatedScript(const QStringList &script, const QString &noEquivalent) override;

protected:
    void WindowCreated() override;

public:

public Q_SLOTS:
    void FormMouseDown();
    void SkSvgMinimizeClick();
    void SkSvgFormResizeClick();
    void SkSvgCloseSistemClick();
    void BtnHomeClick();
    void BtnTesteVelocidadeClick();
    void BtnInfosRedeClick();
    void BtnOutrosTestesClick();
    void BtnAjustesClick();
    void BtnHelpClick();
    void SpeedButton1Click();
    // Says a text to assistive technology without moving the focus.
    void Announce(const QString &text);
    void TimerGetInfoNetworkTimer();
    void SkAniStartClick();
    void SkAniStartAnimationFinish();
    void ALFloatAniDisplayProcess();
    void ALFloatAniDisplayFinish();
    void TimerProcessandoTimer();

    // Network actions of the three sub-pages.
    void BtnDataNetworkClick();
    void BtnTabelaEnderecoClick();
    void BtnTestPingClick();
    void BtnNoDestinoClick();
    void BtnTesteWMIClick();
    void BtnQualidadeConexaoClick();
    void BtnTrocaIPClick();
    void BtnRepararWMIClick();
    void BtnRedefinirIPClick();
    void BtnLimparCacheDNSClick();
    void BtnRedefinirNetBiosClick();
    void BtnResetarRedeClick();
    void BtnValidarWindowsClick();
    void BtnRestaurarUpdateClick();

    // Reported by the window when the page slide has ended.
    void TabSlideFinished();

Q_SIGNALS:
    void tabConIndexChanged();
    void pagesNeededChanged();
    void tabConSubMenuIndexChanged();
    void slidingChanged();
    void maximizedChanged();
    void skLblTitleChanged();
    void headerNetworkChanged();
    void infosNetworkChanged();
    void speedCardsChanged();
    void skLblMbpsChanged();
    void skLblContadorVelocidadeChanged();
    void skAniStartVisibleChanged();
    void skAniCircleRunningChanged();
    void skAniCircleOpacityChanged();
    // Asks the start button to play its animation from the beginning.
    void skAniStartPlayRequested();
    void skAniStartRestRequested();
    void rectProcessandoVisibleChanged();
    // Asks the window to slide from one page to another.
    void tabSlideRequested(int from, int to);
    // A text for assistive technology (see Announce).
    void announcementRequested(const QString &text);
    // The replay has shown its last figures and the start button again.
    void replayFinished();
    // The window has handed a drag of the title bar to the system.
    void systemMoveStarted();
    void slideEnded();

private:
    // The rest of the first show, once its check has answered.
    void FormShowChecked(bool AOnline);
    void SetSubMenu(TTabConSubMenu page);
    // Runs a network action from a button; a command that closes within its
    // wait has its closing line announced.
    void RunAction(TNetworkType action);
    void SetSliding(bool sliding);

    TMemo *FMemoResultCMD;
    TMessageHost *FMessages;
    int FTabConIndex = TabHome;
    int FTabConSubMenuIndex = TabInfo;
    bool FSliding = false;
    bool FPagesNeeded = false;
    bool FRectProcessandoVisible = false;
    QString FSkLblTitle = QStringLiteral("Teste de Velocidade");
    QString FSkblNamePC = QStringLiteral("Carregando...");
    QString FSklblNomeUser = QStringLiteral("Carregando...");
    QString FSkLblSO2 = QStringLiteral("Carregando...");
    QString FSkLblIP = QStringLiteral("Carregando...");
    QString FSkLblProvedor = QStringLiteral("Carregando...");
    QString FSkLblSO = QStringLiteral("Carregando...");
    bool FSkLblParcialVisible = false;
    bool FSkLblFalhouVisible = false;
    QString FSkLblVelocidadeDownload = QStringLiteral("0");
    QString FSkLblVelocidadeUpload = QStringLiteral("0");
    QString FSkLblUploadNote;
    QString FSkLblUnidadeDownload = QStringLiteral("mbps");
    QString FSkLblUnidadeUpload = QStringLiteral("mbps");
    QString FSkLblUnidadePing = QStringLiteral("ms");
    QString FSkLblMbps = QStringLiteral("mbps");
    int FCountUpDecimals = 0;
    QString FSkLblPing = QStringLiteral("0");
    QString FSkLblContadorVelocidade = QStringLiteral("0");
    bool FSkAniStartVisible = true;
    bool FSkAniCircleRunning = false;
    qreal FSkAniCircleOpacity = 0.2;
};

extern TFormMain *FormMain;
