#include "views/Brawser.View.h"

#include "config/Settings.h"
#include "helpers/Helpers.HelpsAll.h"
#include "speedtest/SpeedTest.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QQuickWindow>

TFormBrowser *FormBrowser = nullptr;

TFormBrowser::TFormBrowser() : TForm(QStringLiteral("views/FormBrowser.qml"))
{
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TFormBrowser::Timer1Timer);

    TimerGetHtml.setObjectName(QStringLiteral("TimerGetHtml"));
    TimerGetHtml.setInterval(7000);
    // A coarse timer may fire up to 5 % early; the read-out must not.
    TimerGetHtml.setTimerType(Qt::PreciseTimer);
    connect(&TimerGetHtml, &QTimer::timeout, this, &TFormBrowser::TimerGetHtmlTimer);

    TimerReadOutGuard.setObjectName(QStringLiteral("TimerReadOutGuard"));
    TimerReadOutGuard.setInterval(ReadOutGuardMs);
    TimerReadOutGuard.setSingleShot(true);
    connect(&TimerReadOutGuard, &QTimer::timeout, this, &TFormBrowser::TimerReadOutGuardTimer);

    FMXChromium1 = new TBrowserComponent(this);
    FMXChromium1->setObjectName(QStringLiteral("FMXChromium1"));
    FMXChromium1->OnTextResultAvailable = [this](const QString &aText) { FMXChromium1TextResultAvailable(aText); };
    FMXChromium1->OnClose = [this](TBrowserComponent::TCloseAction &aAction) { FMXChromium1Close(aAction); };
    FMXChromium1->OnBeforeClose = [this] { FMXChromium1BeforeClose(); };

    // The read-out counts from the window's creation, before anything else.
    TimerGetHtml.start();
}

TFormBrowser::~TFormBrowser()
{
    // The component goes first, so nothing it still has to say reaches a
    // half-destroyed window.
    delete FMXChromium1;
    FMXChromium1 = nullptr;
}

void TFormBrowser::FormCreate()
{
    // The check runs while the splash shows; creation goes on when it answers.
    // It starts once the splash is on screen: loading the HTTP library and
    // its TLS stack would otherwise take a core from that first frame.
    FCheckPending = true;
    AfterMainFormFrame(this, [this] {
        THelpsAll::CheckInternetAsync(this, [this](bool online) { ConnectivityChecked(online); });
    });
}

void TFormBrowser::ConnectivityChecked(bool AOnline)
{
    FCheckPending = false;
    if (!AOnline) {
        TSpeedTest::FSpeedTestData = {};
        TSpeedTest::FSpeedTestData.PageNotOpened = true;
        RequestHandOver();
        return;
    }
    FCanClose = false;
    FClosing = false;
    if (FMXChromium1->Initialized())
        return;
    FMXChromium1->SetDefaultUrl(Settings::SpeedTestUrl());
    if (!FMXChromium1->CreateBrowser())
        Timer1.start();
}

bool TFormBrowser::FormCloseQuery()
{
    const bool canClose = FCanClose;
    if (!FClosing) {
        FClosing = true;
        Hide();
        FMXChromium1->CloseBrowser(true);
    }
    return canClose;
}

bool TFormBrowser::PostCustomMessage(quint32 aMsg, quint32 aWParam, qint32 aLParam)
{
    Q_UNUSED(aWParam)
    Q_UNUSED(aLParam)
    // A window still being built has nothing to receive the message yet;
    // asking for it here would force its construction.
    if (!WindowReady() || aMsg != WM_CLOSE)
        return false;
    QQuickWindow *window = Window();
    // Dropped by the event loop if the window is gone before it is handled.
    QCoreApplication::postEvent(window, new QCloseEvent);
    return true;
}

void TFormBrowser::Timer1Timer()
{
    Timer1.stop();
    if (!FMXChromium1->CreateBrowser() && !FMXChromium1->Initialized())
        Timer1.start();
}

void TFormBrowser::TimerGetHtmlTimer()
{
    TimerGetHtml.stop();
    FMXChromium1->RetrieveHTML();
    TimerReadOutGuard.start();
}

void TFormBrowser::TimerReadOutGuardTimer()
{
    if (FHandOverRequested)
        return;
    // Nothing of the page arrived in time.
    TSpeedTest::FSpeedTestData = {};
    TSpeedTest::FSpeedTestData.PageFailure = FMXChromium1->LoadFailure();
    if (TSpeedTest::FSpeedTestData.PageFailure.isEmpty())
        TSpeedTest::FSpeedTestData.PageFailure = QStringLiteral("a página de medição não carregou a tempo");
    RequestHandOver();
}

void TFormBrowser::FMXChromium1TextResultAvailable(const QString &aText)
{
    if (FHandOverRequested)
        return;
    // An error page, the engine's or the server's, holds no figures.
    const QString failure = FMXChromium1->LoadFailure();
    if (failure.isEmpty()) {
        TSpeedTest::FSpeedTestData = TSpeedTest::ExtractSpeedTestData(aText);
    } else {
        TSpeedTest::FSpeedTestData = {};
        TSpeedTest::FSpeedTestData.PageFailure = failure;
    }
    RequestHandOver();
}

void TFormBrowser::FMXChromium1Close(TBrowserComponent::TCloseAction &aAction)
{
    aAction = TBrowserComponent::TCloseAction::caDelay;
}

void TFormBrowser::FMXChromium1BeforeClose()
{
    FCanClose = true;
    PostCustomMessage(WM_CLOSE, 0, 0);
}

void TFormBrowser::RequestHandOver()
{
    // Once per run, whichever comes first: the page text, the guard, or no
    // connection at creation.
    if (FHandOverRequested)
        return;
    FHandOverRequested = true;
    TimerReadOutGuard.stop();
    TSpeedTest::CloseBrowser();
}
