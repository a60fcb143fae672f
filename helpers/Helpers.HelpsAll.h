#pragma once

#include "helpers/Connectivity.Probe.h"

#include <QString>

#include <functional>

class QObject;
class TForm;

// Class-level UI services shared by every window. Never instantiated.
class THelpsAll
{
public:
    THelpsAll() = delete;

    // --- Connectivity -------------------------------------------------------

    // One fresh HEAD to the connectivity endpoint; true exactly when the final
    // answer is 204. Blocks the caller for at most the connect limit plus the
    // response limit in all, redirects included, whatever the name server or
    // the peer does; never throws, shows or logs anything.
    static bool CheckInternet();
    // The same check as a background job: returns at once, and ADone gets the
    // answer later on AContext's thread while AContext lives. When the
    // program ends first, the check gives up and ADone is never called.
    static void CheckInternetAsync(QObject *AContext, std::function<void(bool AOnline)> ADone);

    // Limits of one check, in milliseconds: the probe's.
    static constexpr long ConnectTimeoutMs = TConnectivityProbe::ConnectTimeoutMs;   // name resolution + TCP
    static constexpr long ResponseTimeoutMs = TConnectivityProbe::ResponseTimeoutMs; // from the established connection
    static constexpr long MaxRedirects = TConnectivityProbe::MaxRedirects;

    // --- Transient messages -------------------------------------------------

    // A dark bar that grows out of AForm's bottom edge with one line of AText,
    // shrinks back and is gone after 7 s. Returns at once. The window shows
    // it (see TMessageHost); a window without messages shows nothing.
    static void DiscreetMenssage(TForm *AForm, const QString &AText);
    // A green bar with Msg that fades in swinging down from the top of the
    // main window and is gone after 3.7 s. Returns at once. The message's
    // finish step (its `deleteToast`) belongs to the message itself.
    static void ToastMessage(const QString &Msg);

    // --- Clipboard ----------------------------------------------------------

    // Puts AText on the system clipboard and confirms it with a toast on the
    // main window (AForm is not used). Throws std::runtime_error when the
    // platform offers no clipboard; then nothing is copied or shown.
    static void SetClipboard(const QString &AText, TForm *AForm);
};
