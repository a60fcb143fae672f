#pragma once

// What the window tests share: finding a named item in a window, pointing
// the connectivity check at a closed loopback port, and the program's
// application object with its boxes recorded.

#include "platform/Application.h"
#include "platform/Form.h"

#include <QByteArray>
#include <QHostAddress>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTcpServer>

#include <memory>

// The item named `name` in a visual tree, depth first; null when none.
inline QQuickItem *FindVisualItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = FindVisualItem(child, name))
            return found;
    return nullptr;
}

// The item named `name` in the form's window: by object tree, then by the
// visual tree (Repeater delegates are reached through it only). Parts the
// window builds after its first frame are built first. Null, with a warning
// naming it, when there is none.
inline QQuickItem *FindItem(TForm *form, const QString &name)
{
    QQuickWindow *window = form ? form->Window() : nullptr;
    if (!window)
        return nullptr;
    form->BuildDeferredParts();
    auto *item = window->findChild<QQuickItem *>(name);
    if (!item)
        item = FindVisualItem(window->contentItem(), name);
    if (!item)
        qWarning("no item %s", qPrintable(name));
    return item;
}

inline QQuickItem *FindItem(TForm *form, const char *name)
{
    return FindItem(form, QString::fromLatin1(name));
}

// A loopback port nothing listens on (closed again before it is returned).
inline quint16 ClosedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A connectivity endpoint that finds the machine offline at once: a
// refused loopback port.
inline QByteArray OfflineConnectivityUrl()
{
    return QByteArray("http://127.0.0.1:") + QByteArray::number(ClosedLoopbackPort()) + "/generate_204";
}

// The connectivity check of this process finds the machine offline at once.
inline void PointConnectivityOffline()
{
    qputenv("QUILLMAR_CONNECTIVITY_URL", OfflineConnectivityUrl());
}

// The program's application object, its error boxes (and message boxes,
// when given a list) recorded into the lists instead of shown.
inline std::unique_ptr<TApplication> RecordingApplication(QStringList *errors, QStringList *messages = nullptr)
{
    auto app = std::make_unique<TApplication>();
    if (errors)
        app->SetErrorBoxHandler([errors](const QString &text) { *errors << text; });
    if (messages)
        app->SetMessageBoxHandler([messages](const QString &text) { *messages << text; });
    return app;
}
