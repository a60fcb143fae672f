/*
 * Keeps the elevated-command overlay's state: ShowScript loads the script panel and guide text,
 * then hands the overlay to a host window through ShowAvisoCMD, and the close slot clears the
 * host. Every host or guide change emits its signal so the bound QML properties refresh.
 */
#include "views/Widgets.View.h"

#include "helpers/Helpers.HelpsAll.h"
#include "platform/Application.h"
#include "views/Main.View.h"

TFormWidgets *FormWidgets = nullptr;

TFormWidgets::TFormWidgets()
    : TForm(QStringLiteral("views/FormWidgets.qml")), FMemoCode(new TMemo(this)),
      FGuide(TElevatedCatalogue::Guide(TElevatedCatalogue::System()))
{
}

TFormWidgets::~TFormWidgets() = default;

void TFormWidgets::ShowAvisoCMD(TForm *AOwner)
{
    QQuickWindow *host = AOwner ? AOwner->Window() : nullptr;
    // A null owner gives a null host, which parks the overlay just as closing does; the same host
    // twice emits nothing.
    if (FAvisoCMDHost == host)
        return;
    FAvisoCMDHost = host;
    Q_EMIT avisoCMDHostChanged();
}

void TFormWidgets::ShowScript(const QStringList &script, TForm *AOwner, const QString &ANoEquivalent)
{
    // Rebuilt on every call because whether ANoEquivalent is empty is passed to Guide.
    FGuide = TElevatedCatalogue::Guide(TElevatedCatalogue::System(), ANoEquivalent.isEmpty());
    FNoEquivalent = ANoEquivalent;
    Q_EMIT guideChanged();
    // Clearing first keeps earlier scripts from piling up; an empty list leaves the panel blank.
    FMemoCode->Clear();
    for (const QString &line : script)
        FMemoCode->Append(line);
    ShowAvisoCMD(AOwner);
}

void TFormWidgets::SkSvgCloseClick()
{
    // Already parked: nothing to change or signal.
    if (!FAvisoCMDHost)
        return;
    FAvisoCMDHost = nullptr;
    Q_EMIT avisoCMDHostChanged();
}

void TFormWidgets::BtnCopyCodeClick()
{
    // The whole script as shown, its lines joined as the system ends them
    // with no break after the last; a missing clipboard ends in the error box.
    const QString script = FMemoCode->Lines().join(TElevatedCatalogue::LineBreak(TElevatedCatalogue::System()));
    TApplication::Guard([&script] { THelpsAll::SetClipboard(script, FormMain); });
}
