#pragma once

#include "network/Network.ElevatedCatalogue.h"
#include "platform/Form.h"
#include "platform/Memo.h"

#include <QPointer>
#include <QQuickWindow>

// Never shown itself: holds the elevated-command overlay `LayAvisoCMD`, which
// is moved into another window to show it and back into `LaySlotAvisoCMD` to
// hide it.
class TFormWidgets : public TForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application object")

    Q_PROPERTY(TMemo *MemoCode READ MemoCode CONSTANT)
    // The window that shows the overlay; null while it is parked here.
    Q_PROPERTY(QQuickWindow *AvisoCMDHost READ AvisoCMDHost NOTIFY avisoCMDHostChanged)
    // The instructions of the system the overlay speaks for (see TElevatedCatalogue).
    Q_PROPERTY(QString GuideWarning READ GuideWarning NOTIFY guideChanged)
    Q_PROPERTY(QString GuideStepTitle READ GuideStepTitle NOTIFY guideChanged)
    Q_PROPERTY(QString GuideOpenStep READ GuideOpenStep NOTIFY guideChanged)
    Q_PROPERTY(QString GuideConfirmStep READ GuideConfirmStep NOTIFY guideChanged)
    Q_PROPERTY(QString GuideScriptPanelName READ GuideScriptPanelName NOTIFY guideChanged)
    // Shown instead of the script (and its copy button) where the system has
    // no equivalent; empty otherwise.
    Q_PROPERTY(QString NoEquivalent READ NoEquivalent NOTIFY guideChanged)

public:
    TFormWidgets();
    ~TFormWidgets() override;

    // The script panel.
    TMemo *MemoCode() const { return FMemoCode; }
    QQuickWindow *AvisoCMDHost() const { return FAvisoCMDHost; }
    bool AvisoCMDShown() const { return !FAvisoCMDHost.isNull(); }

    // Makes the overlay a child of AOwner's window, over its content below
    // the title bar.
    void ShowAvisoCMD(TForm *AOwner);
    // Replaces the script panel's text by `script`, one entry per line, and
    // shows the overlay in AOwner's window, with the running system's
    // instructions. A non-empty ANoEquivalent is shown in the script's place.
    void ShowScript(const QStringList &script, TForm *AOwner, const QString &ANoEquivalent = {});

    QString GuideWarning() const { return FGuide.Warning; }
    QString GuideStepTitle() const { return FGuide.StepTitle; }
    QString GuideOpenStep() const { return FGuide.OpenStep; }
    QString GuideConfirmStep() const { return FGuide.ConfirmStep; }
    QString GuideScriptPanelName() const { return FGuide.ScriptPanelName; }
    QString NoEquivalent() const { return FNoEquivalent; }

public Q_SLOTS:
    // Close icon: the overlay goes back to its parking place; the script stays.
    void SkSvgCloseClick();
    // Copies the script panel's text to the clipboard.
    void BtnCopyCodeClick();

Q_SIGNALS:
    void avisoCMDHostChanged();
    void guideChanged();

private:
    TMemo *FMemoCode;
    QPointer<QQuickWindow> FAvisoCMDHost;
    TElevatedCatalogue::TGuide FGuide;
    QString FNoEquivalent;
};

extern TFormWidgets *FormWidgets;
