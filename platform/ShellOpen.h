#pragma once

#include <QStringList>
#include <QUrl>
#include <functional>

// Opens an address with the system's default handler; the result is not
// looked at. The program that opens it gets the user's environment, not the
// variables this program set for itself (see OwnEnvironment).
namespace ShellOpen {
void Open(const QUrl &url);
// Test seam: replaces the system call.
void SetHandler(std::function<void(const QUrl &)> handler);
// Test seam: where the system's handler is a program (xdg-open on Linux and
// the BSDs), the command started with the address as its last argument;
// empty: that program.
void SetOpenerCommand(const QStringList &command);
} // namespace ShellOpen
