#include "platform/ShellOpen.h"

#include <QDesktopServices>

namespace {
std::function<void(const QUrl &)> &Handler()
{
    static std::function<void(const QUrl &)> handler;
    return handler;
}
} // namespace

namespace ShellOpen {

void Open(const QUrl &url)
{
    if (Handler()) {
        Handler()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void SetHandler(std::function<void(const QUrl &)> handler)
{
    Handler() = std::move(handler);
}

} // namespace ShellOpen
