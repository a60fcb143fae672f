#pragma once

#include <QUrl>
#include <functional>

// Opens an address with the system's default handler; the result is not
// looked at.
namespace ShellOpen {
void Open(const QUrl &url);
// Test seam: replaces the system call.
void SetHandler(std::function<void(const QUrl &)> handler);
} // namespace ShellOpen
