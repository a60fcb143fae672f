#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QProcess;
class QTemporaryDir;

namespace EngineChannel {
class TReader;
}

// The browser component the measurement window drives. The page lives in the
// measuring process (`quillmar-engine`), which this component starts, asks
// for the page's markup and ends: the engine is never loaded into the
// program, and its memory goes with that process once the reading is taken.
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
    bool Initialized() const { return FProcess != nullptr; }

    QString DefaultUrl() const { return FDefaultUrl; }
    void SetDefaultUrl(const QString &url) { FDefaultUrl = url; }

    // Starts the measuring process, which loads the default URL. False while
    // the engine cannot take a browser yet (its object not created, no GUI
    // application); the caller asks again later.
    bool CreateBrowser();

private:
    // Starts the process; runs once the splash is on screen.
    void StartEngine();
    void EngineOutput();
    void EngineEnded();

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

    // The measuring process, while it serves this component (0 otherwise).
    qint64 EngineProcessId() const;

    // How the latest load of the page failed (PageFailure's words); empty
    // while it loads, once it has loaded, or when there is no page.
    QString LoadFailure() const { return FLoadFailure; }

    // Seam for tests: replaces the engine's readiness answer (empty: the real one).
    static void SetEngineReadyCheck(std::function<bool()> check);

private:
    static bool EngineReady();
    // Lets the measuring process go: asked to end, it ends on its own, and
    // is ended if it has not within a few seconds or when the program ends.
    void DestroyPage();
    // Where the engine may make the folders it wants: inside the run's folder.
    QString StorageFolder();

    QString FDefaultUrl;
    QProcess *FProcess = nullptr;
    std::unique_ptr<EngineChannel::TReader> FReader;
    // Only without the engine object's run folder (tests of the window alone).
    std::unique_ptr<QTemporaryDir> FOwnStorage;
    QString FLoadFailure;
    bool FCreationAccepted = false;
    bool FClosing = false;
};
