#pragma once

#include <QUrl>

// The two addresses behind "Ajuda" and "Saiba Mais": the https address set in
// the settings, or else the page installed with the program.
namespace Links {
QUrl ManualUrl();
QUrl SiteUrl();
// The installed copy of a page (relative to the documentation folder), or an
// empty URL when it cannot be found.
QUrl InstalledPage(const QString &relativePath);
} // namespace Links
