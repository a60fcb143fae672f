#pragma once

#include "platform/Form.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QTemporaryDir;

// The browser component the measurement window drives: one page with no view,
// in a profile of its own that keeps cache, cookies and storage in memory.
// Its notifications stop the moment it is destroyed, so a window may free it
// while a close or a read-out is still under way.
class TBrowserComponent : public QObject
{
    Q_OBJECT
public:
    // The answer to a close notice: close, leave the rest to the program
    // (delay), or keep the browser (cancel).
    enum class TCloseAction { caClose, caDelay, caCancel };

    explicit TBrowserComponent(QObject *parent = nullptr);
    ~TBrowserComponent() override;

    // True from a successful creation until the browser is gone.
    bool Initialized() const { return FPage != nullptr; }

    QString DefaultUrl() const { return FDefaultUrl; }
    void SetDefaultUrl(const QString &url) { FDefaultUrl = url; }

    // Creates the page and starts loading the default URL. False while the
    // engine cannot take a browser yet (its object not created, no GUI
    // application); the caller asks again later.
    bool CreateBrowser();

private:
    // Builds the page; runs at the next turn of the loop after an accepted request.
    void BuildPage();

public:
    // Asks for the main frame's markup as it stands (loading or not, error
    // page or not), delivered later through OnTextResultAvailable; nothing
    // when there is no browser or nothing of the page has arrived yet.
    void RetrieveHTML();
    // Starts closing: OnClose, then the page goes, then OnBeforeClose. Nothing
    // when there is no browser or a close is already under way. A close never
    // waits for the page's unload handlers, so it is always forced.
    void CloseBrowser(bool aForceClose);

    // Notifications, on the UI thread.
    std::function<void(const QString &aText)> OnTextResultAvailable;
    std::function<void(TCloseAction &aAction)> OnClose;
    std::function<void()> OnBeforeClose;

    QWebEnginePage *Page() const { return FPage; }

    // Seam for tests: replaces the engine's readiness answer (empty: the real one).
    static void SetEngineReadyCheck(std::function<bool()> check);

private:
    static bool EngineReady();
    void DestroyPage();
    // Where the engine may make the folders it wants: inside the run's folder.
    QString StorageFolder();

    QString FDefaultUrl;
    QWebEngineProfile *FProfile = nullptr;
    QWebEnginePage *FPage = nullptr;
    // Only without the engine object's run folder (tests of the window alone).
    std::unique_ptr<QTemporaryDir> FOwnStorage;
    bool FCreationAccepted = false;
    bool FClosing = false;
    // Changes whenever the page goes, so that answers meant for it are dropped.
    quint64 FGeneration = 0;
};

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

private:
    void RequestHandOver();

    bool FHandOverRequested = false;
};

extern TFormBrowser *FormBrowser;
