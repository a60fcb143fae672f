/*
 * Text reaches the clipboard through a lookup that tests can replace; without a replacement it
 * uses the platform clipboard, and only under a GUI application. SetClipboard writes through it,
 * then shows a confirmation toast.
 */
#include "helpers/Clipboard.h"

#include "helpers/Helpers.HelpsAll.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <stdexcept>

namespace {

std::function<QClipboard *()> &Provider()
{
    static std::function<QClipboard *()> provider;
    return provider;
}

QClipboard *PlatformClipboard()
{
#ifndef QT_NO_CLIPBOARD
    // A console QCoreApplication has no clipboard; the cast yields null there.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::clipboard();
#endif
    return nullptr;
}

} // namespace

QClipboard *ClipboardService::Get()
{
    // A set provider is used even when it returns null.
    return Provider() ? Provider()() : PlatformClipboard();
}

void ClipboardService::SetProvider(std::function<QClipboard *()> provider)
{
    Provider() = std::move(provider);
}

void THelpsAll::SetClipboard(const QString &AText, TForm *AForm)
{
    Q_UNUSED(AForm); // the confirmation always goes to the main window
    QClipboard *clipboard = ClipboardService::Get();
    // Throwing here also skips the confirmation toast.
    if (!clipboard)
        throw std::runtime_error("Serviço de área de transferência não disponível");
    // Replaces whatever the clipboard held with this text, line breaks and all.
    clipboard->setText(AText, QClipboard::Clipboard);
    ToastMessage(QStringLiteral("Copiado com sucesso!!"));
}
