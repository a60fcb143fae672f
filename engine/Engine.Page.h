#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWebEnginePage;
class QWebEngineProfile;

// The measurement page, in the measuring process: one page with no view, in
// a profile of its own that keeps cache, cookies and storage in memory, and
// allowed nothing beyond loading the page.
class TEnginePage : public QObject
{
    Q_OBJECT
public:
    // `storage`: where the engine may make the folders it wants.
    TEnginePage(const QString &storage, QObject *parent = nullptr);
    ~TEnginePage() override;

    // Loads a web address (http or https); anything else is not loaded.
    void Load(const QString &url);

    // The main frame's markup as it stands (loading or not, error page or
    // not), given later to `answer`; nothing while no part of the page has
    // arrived, or once the page is gone.
    void RetrieveHTML(const std::function<void(const QString &)> &answer);

    // Every change of how the latest load failed (PageFailure's words;
    // empty when a new load starts).
    std::function<void(const QString &)> OnLoadFailure;

    QWebEnginePage *Page() const { return FPage; }

    // The page goes before its profile; with both gone the renderer ends.
    void Destroy();

private:
    QWebEngineProfile *FProfile = nullptr;
    QWebEnginePage *FPage = nullptr;
};
