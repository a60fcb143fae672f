#pragma once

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
    // shows the overlay in AOwner's window.
    void ShowScript(const QStringList &script, TForm *AOwner);

public Q_SLOTS:
    // Close icon: the overlay goes back to its parking place; the script stays.
    void SkSvgCloseClick();
    // Copies the script panel's text to the clipboard.
    void BtnCopyCodeClick();

Q_SIGNALS:
    void avisoCMDHostChanged();

private:
    TMemo *FMemoCode;
    QPointer<QQuickWindow> FAvisoCMDHost;
};

extern TFormWidgets *FormWidgets;
