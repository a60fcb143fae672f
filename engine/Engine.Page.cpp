#include "engine/Engine.Page.h"

#include "engine/PageFailure.h"

#include <QPointer>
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

TEnginePage::TEnginePage(const QString &storage, QObject *parent) : QObject(parent)
{
    // No storage name: off the record, nothing of the page is kept. The
    // engine still makes folders for a page that uses storage (IndexedDB,
    // the cache API, service workers); they go into the run's own folder,
    // which goes with the run, never under the user's home.
    FProfile = new QWebEngineProfile(this);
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
        if (!OnLoadFailure)
            return;
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus && !info.isErrorPage())
            OnLoadFailure(QString());
        // -3: a load the page itself replaced by another, not a failure.
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() != -3)
            OnLoadFailure(PageFailure::Text(info.errorDomain(), info.errorCode()));
    });
}

TEnginePage::~TEnginePage()
{
    OnLoadFailure = nullptr;
    Destroy();
}

void TEnginePage::Load(const QString &url)
{
    const QUrl address(url);
    if (FPage && IsWebScheme(address))
        FPage->load(address);
}

void TEnginePage::RetrieveHTML(const std::function<void(const QString &)> &answer)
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
                         [self = QPointer<TEnginePage>(this), page = QPointer<QWebEnginePage>(FPage),
                          answer](const QVariant &result) {
                             if (!self || !page || result.typeId() != QMetaType::QString)
                                 return;
                             answer(result.toString());
                         });
}

void TEnginePage::Destroy()
{
    delete FPage;
    FPage = nullptr;
    delete FProfile;
    FProfile = nullptr;
}
