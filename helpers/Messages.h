#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TForm;

// The transient messages of one window. C++ asks for a message; the window's
// QML builds it, the message animates itself and takes itself away, and the
// window reports here when it has gone. Each message ends on its own:
// overlapping messages never end one another.
class TMessageHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a window's controller")
    // Messages asked for and not yet gone.
    Q_PROPERTY(int Count READ Count NOTIFY countChanged)

public:
    // The host of AForm's window, owned by AForm. With `toasts` it also takes
    // the toasts, which always go to the main window.
    explicit TMessageHost(TForm *AForm, bool toasts = false);
    ~TMessageHost() override;

    // The host of a window, or null when it shows no messages.
    static TMessageHost *Of(const TForm *AForm);
    // The host that takes the toasts, or null.
    static TMessageHost *ToastHost();

    // Asks the window for a message (the window is built first if it is
    // still being built). Returns the message's number, or 0 when nothing in
    // the window shows messages. UI thread only.
    int ShowDiscreet(const QString &text);
    int ShowToast(const QString &text);

    int Count() const { return int(FShown.size()); }
    bool Shown(int id) const { return FShown.contains(id); }

    // Reported by the window once a message has been taken away.
    Q_INVOKABLE void Gone(int id);

Q_SIGNALS:
    void discreetMessageRequested(int id, const QString &text);
    void toastRequested(int id, const QString &text);
    void messageGone(int id);
    void countChanged();

private:
    int Request(void (TMessageHost::*signal)(int, const QString &), const QString &text);

    TForm *FForm;
    QSet<int> FShown;
    int FLastId = 0;
    static QHash<const TForm *, TMessageHost *> FHosts;
    static TMessageHost *FToastHost;
};
