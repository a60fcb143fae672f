#pragma once

#include "platform/Form.h"
#include "speedtest/BrowserComponent.h"

#include <QString>
#include <QTimer>

// The hidden window that takes the speed reading at start-up.
class TFormBrowser : public TForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application object")
public:
    TFormBrowser();
    ~TFormBrowser() override;

    void FormCreate() override;
    bool FormCloseQuery() override;

    static constexpr quint32 WM_CLOSE = 0x0010;
    // Posts a message to this window; only WM_CLOSE has a meaning here. False
    // when the window does not exist or the message is not one it knows.
    bool PostCustomMessage(quint32 aMsg, quint32 aWParam, qint32 aLParam);

    // Creation retry, every 1000 ms while enabled.
    QTimer Timer1;
    // The read-out: once, 7000 ms after the window was created.
    QTimer TimerGetHtml;
    // No page text this long after the read-out was asked for: hand over with
    // the empty measurement rather than leave the user at the splash.
    QTimer TimerReadOutGuard;
    static constexpr int ReadOutGuardMs = 5000;

    TBrowserComponent *FMXChromium1 = nullptr;
    bool FCanClose = false;
    bool FClosing = false;

public Q_SLOTS:
    void Timer1Timer();
    void TimerGetHtmlTimer();
    void TimerReadOutGuardTimer();

public:
    void FMXChromium1TextResultAvailable(const QString &aText);
    void FMXChromium1Close(TBrowserComponent::TCloseAction &aAction);
    void FMXChromium1BeforeClose();

    bool HandOverRequested() const { return FHandOverRequested; }

    // The start-up check has not answered yet.
    bool CheckPending() const { return FCheckPending; }

private:
    void RequestHandOver();
    // The rest of the creation, once the start-up check has answered.
    void ConnectivityChecked(bool AOnline);

    bool FCheckPending = false;

    bool FHandOverRequested = false;
};

extern TFormBrowser *FormBrowser;
