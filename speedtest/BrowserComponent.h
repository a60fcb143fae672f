#pragma once

#include <QObject>
#include <QString>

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

    // How the latest load of the page failed (PageFailure's words); empty
    // while it loads, once it has loaded, or when there is no page.
    QString LoadFailure() const { return FLoadFailure; }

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
    QString FLoadFailure;
    bool FCreationAccepted = false;
    bool FClosing = false;
    // Changes whenever the page goes, so that answers meant for it are dropped.
    quint64 FGeneration = 0;
};
