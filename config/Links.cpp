/*
 * Turns the help and about settings into URLs to open. An https address from Settings is used as
 * given; anything else falls back to the matching page that InstalledPage finds among the
 * documentation folders.
 */
#include "config/Links.h"

#include "config/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// Only https addresses are opened: anything else in the setting (a local file,
// a custom scheme) falls back to the installed page.
QUrl HttpsOrInstalled(const QString &setting, const QString &page)
{
    const QUrl url(setting, QUrl::StrictMode);
    if (!setting.isEmpty() && url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        return url;
    return Links::InstalledPage(page);
}
} // namespace

namespace Links {

QUrl InstalledPage(const QString &relativePath)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // Searched in this order, and the first folder holding the page wins. An unset variable gives
    // an empty root, which is skipped below.
    const QStringList roots{
        qEnvironmentVariable("QUILLMAR_DOC_DIR"),
        appDir + QStringLiteral("/../share/doc/quillmar/html"),
        appDir + QStringLiteral("/doc"),
        appDir + QStringLiteral("/../doc"),
    };
    for (const QString &root : roots) {
        if (root.isEmpty())
            continue;
        const QFileInfo file(QDir(root).filePath(relativePath));
        // The canonical path resolves the "/.." in the roots, so
        // /usr/bin/../share/doc/quillmar/html/manual/index.html becomes
        // /usr/share/doc/quillmar/html/manual/index.html.
        if (file.isFile())
            return QUrl::fromLocalFile(file.canonicalFilePath());
    }
    return {};
}

QUrl ManualUrl()
{
    return HttpsOrInstalled(Settings::HelpUrl(), QStringLiteral("manual/index.html"));
}

QUrl SiteUrl()
{
    return HttpsOrInstalled(Settings::SiteUrl(), QStringLiteral("about/index.html"));
}

} // namespace Links
