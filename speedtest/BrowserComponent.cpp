#include "speedtest/BrowserComponent.h"

#include "config/Main.Settings.h"
#include "platform/Form.h"
#include "speedtest/PageFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace {

std::function<bool()> &EngineReadyOverride()
{
    static std::function<bool()> check;
    return check;
}

bool IsWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// A page nobody sees: it opens no windows, shows no dialogs, picks no files,
// prints nothing to the console and navigates only on the web.
class TMeasurementPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override { return {}; }
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame)
            return IsWebScheme(url);
        return url.scheme() != QLatin1String("file") && url.scheme() != QLatin1String("qrc");
    }
};

void LockDown(QWebEngineSettings *settings)
{
    using S = QWebEngineSettings;
    for (const S::WebAttribute attribute :
         {S::PluginsEnabled, S::PdfViewerEnabled, S::JavascriptCanOpenWindows, S::JavascriptCanAccessClipboard,
          S::JavascriptCanPaste, S::LocalContentCanAccessFileUrls, S::LocalContentCanAccessRemoteUrls,
          S::ScreenCaptureEnabled, S::FullScreenSupportEnabled, S::AllowWindowActivationFromJavaScript,
          S::NavigateOnDropEnabled, S::HyperlinkAuditingEnabled, S::AllowGeolocationOnInsecureOrigins,
          S::AllowRunningInsecureContent, S::AutoLoadIconsForPage, S::TouchIconsEnabled})
        settings->setAttribute(attribute, false);
}

} // namespace

TBrowserComponent::TBrowserComponent(QObject *parent) : QObject(parent)
{
}

TBrowserComponent::~TBrowserComponent()
{
    OnTextResultAvailable = nullptr;
    OnClose = nullptr;
    OnBeforeClose = nullptr;
    DestroyPage();
}

void TBrowserComponent::SetEngineReadyCheck(std::function<bool()> check)
{
    EngineReadyOverride() = std::move(check);
}

bool TBrowserComponent::EngineReady()
{
    if (EngineReadyOverride())
        return EngineReadyOverride()();
    return GlobalCEFApp != nullptr && qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr &&
           !QCoreApplication::closingDown();
}

bool TBrowserComponent::CreateBrowser()
{
    if (FPage || FCreationAccepted)
        return true;
    if (!EngineReady())
        return false;
    // Accepted now, built once the splash is on screen: starting the engine
    // holds the UI thread for a while.
    FCreationAccepted = true;
    AfterMainFormFrame(this, [this] { BuildPage(); });
    return true;
}

QString TBrowserComponent::StorageFolder()
{
    const QString run = GlobalCEFApp ? GlobalCEFApp->RunFolder() : QString();
    if (!run.isEmpty())
        return run + QStringLiteral("/engine");
    if (!FOwnStorage)
        FOwnStorage = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillmar-engine-XXXXXX"));
    return FOwnStorage->isValid() ? FOwnStorage->path() : QDir::tempPath();
}

void TBrowserComponent::BuildPage()
{
    if (FPage)
        return;

    // No storage name: off the record, nothing of the page is kept. The
    // engine still makes folders for a page that uses storage (IndexedDB,
    // the cache API, service workers); they go into the run's own folder,
    // which goes with the run, never under the user's home.
    FProfile = new QWebEngineProfile(this);
    const QString storage = StorageFolder();
    FProfile->setPersistentStoragePath(storage);
    FProfile->setCachePath(storage);
    FProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    FProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    FProfile->setSpellCheckEnabled(false);
    LockDown(FProfile->settings());
    connect(FProfile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });

    FPage = new TMeasurementPage(FProfile, this);
    LockDown(FPage->settings());
    connect(FPage, &QWebEnginePage::featurePermissionRequested, FPage,
            [page = FPage](const QUrl &origin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(FPage, &QWebEnginePage::fileSystemAccessRequested, FPage,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(FPage, &QWebEnginePage::registerProtocolHandlerRequested, FPage,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(FPage, &QWebEnginePage::quotaRequested, FPage, [](QWebEngineQuotaRequest request) { request.reject(); });

    // A failed load (an HTTP error status, a refused connection, a name that
    // does not resolve, a bad certificate) is remembered: the engine's error
    // page that follows is not the measurement.
    connect(FPage, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus && !info.isErrorPage())
            FLoadFailure.clear();
        // -3: a load the page itself replaced by another, not a failure.
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() != -3)
            FLoadFailure = PageFailure::Text(info.errorDomain(), info.errorCode());
    });

    const QUrl url(FDefaultUrl);
    if (IsWebScheme(url))
        FPage->load(url);
}

void TBrowserComponent::RetrieveHTML()
{
    if (!FPage)
        return;
    // The live document as it stands, also while it is still loading (a
    // request pending, the markup still arriving) and when it is an error
    // page. Only the engine's blank start document, there before anything of
    // the page has arrived, is not the page: no text then. The script runs in
    // a world of its own, where nothing the page's scripts changed applies.
    static const QString script = QStringLiteral(
        "(function () {"
        "  if (document.URL === 'about:blank') return null;"
        "  var root = document.documentElement;"
        "  return root ? root.outerHTML : '';"
        "})()");
    // A page being destroyed answers pending requests with nothing; those
    // answers must not pass for the page's text.
    FPage->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                         [self = QPointer<TBrowserComponent>(this), generation = FGeneration](const QVariant &result) {
                             if (!self || self->FGeneration != generation || !self->OnTextResultAvailable)
                                 return;
                             if (result.typeId() != QMetaType::QString)
                                 return;
                             self->OnTextResultAvailable(result.toString());
                         });
}

void TBrowserComponent::CloseBrowser(bool aForceClose)
{
    Q_UNUSED(aForceClose)
    if (!FPage || FClosing)
        return;
    FClosing = true;
    // Like the engine, the close runs later and reports back; a component
    // destroyed before then drops both steps.
    QMetaObject::invokeMethod(
        this,
        [this] {
            TCloseAction action = TCloseAction::caClose;
            if (OnClose)
                OnClose(action);
            if (action == TCloseAction::caCancel) {
                FClosing = false;
                return;
            }
            DestroyPage();
            QMetaObject::invokeMethod(
                this,
                [this] {
                    FClosing = false;
                    if (OnBeforeClose)
                        OnBeforeClose();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TBrowserComponent::DestroyPage()
{
    ++FGeneration;
    FLoadFailure.clear();
    // The page goes before its profile; with both gone the renderer ends.
    delete FPage;
    FPage = nullptr;
    delete FProfile;
    FProfile = nullptr;
}
