#pragma once

#include <QByteArray>

// The measuring process's ends of its channel to the program: standard input
// (the program's requests) and the original standard output (the answers).
namespace EnginePipe {

// Keeps standard output for the answers alone: returns a descriptor of it
// that no child inherits, and points standard output at standard error, so
// that nothing else the process or the engine prints can reach the channel.
// -1 when that fails.
int TakeOverStdout();

// Writes every byte, whatever the descriptor takes at a time. False when the
// program is gone.
bool WriteAll(int descriptor, const QByteArray &bytes);

// Blocks for the next bytes of standard input; empty at its end or on an error.
QByteArray ReadInput();

// Ends this process with the program's, even when the program is killed
// (where the system offers it; elsewhere the end of standard input does).
void EndWithParent();

} // namespace EnginePipe
