/*
 * Keeps one message host per form in a static table, plus a single host for toasts. Each request
 * numbers a message, tracks it until QML reports it gone, and signals the window to build it. The
 * THelpsAll helpers find the right host and do nothing when there is none.
 */
#include "helpers/Messages.h"

#include "helpers/Helpers.HelpsAll.h"
#include "platform/Application.h"
#include "platform/Form.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMetaMethod>

QHash<const TForm *, TMessageHost *> TMessageHost::FHosts;
TMessageHost *TMessageHost::FToastHost = nullptr;

TMessageHost::TMessageHost(TForm *AForm, bool toasts) : QObject(AForm), FForm(AForm)
{
    // Inserting replaces any host already registered for the same form. The last host constructed
    // with `toasts` takes the toasts.
    FHosts.insert(AForm, this);
    if (toasts)
        FToastHost = this;
}

TMessageHost::~TMessageHost()
{
    // A host only unregisters itself, so a newer host for the same form stays registered.
    if (FHosts.value(FForm) == this)
        FHosts.remove(FForm);
    if (FToastHost == this)
        FToastHost = nullptr;
}

TMessageHost *TMessageHost::Of(const TForm *AForm)
{
    return FHosts.value(AForm);
}

TMessageHost *TMessageHost::ToastHost()
{
    return FToastHost;
}

int TMessageHost::ShowDiscreet(const QString &text)
{
    return Request(&TMessageHost::discreetMessageRequested, text);
}

int TMessageHost::ShowToast(const QString &text)
{
    return Request(&TMessageHost::toastRequested, text);
}

// Returns 0 when the form has no window yet or when no receiver is connected to `signal`. Ids
// start at 1, so 0 is never a real message.
int TMessageHost::Request(void (TMessageHost::*signal)(int, const QString &), const QString &text)
{
    // The window's message host exists once the window does.
    if (!FForm->Window() || !isSignalConnected(QMetaMethod::fromSignal(signal)))
        return 0;
    const int id = ++FLastId;
    FShown.insert(id);
    // Emitted before the request, so Count already includes the new id when receivers build the
    // message.
    Q_EMIT countChanged();
    Q_EMIT(this->*signal)(id, text);
    return id;
}

void TMessageHost::Gone(int id)
{
    // Unknown or repeated ids change nothing and emit nothing.
    if (!FShown.remove(id))
        return;
    Q_EMIT messageGone(id);
    Q_EMIT countChanged();
}

void THelpsAll::DiscreetMenssage(TForm *AForm, const QString &AText)
{
    if (TMessageHost *host = TMessageHost::Of(AForm))
        host->ShowDiscreet(AText);
}

void THelpsAll::ToastMessage(const QString &Msg)
{
    TMessageHost *host = TMessageHost::ToastHost();
    if (!host)
        return;
    if (QInputMethod *keyboard = QGuiApplication::inputMethod())
        keyboard->hide();
    // The window builds the toast on the UI thread, whichever thread asks.
    const auto show = [host, Msg] { host->ShowToast(Msg); };
    // Without an Application object, the toast is shown directly on the calling thread.
    if (Application)
        Application->Synchronize(show);
    else
        show();
}
