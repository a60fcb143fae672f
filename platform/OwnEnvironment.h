#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <functional>

// Variables the program sets in its own environment (the drawing and browser
// engine switches, the run's cache folder) are meant for this process and
// the engine's sub-processes only. They are set through here, which keeps the
// value the user had, so that programs opened for the user get the user's
// environment back.
namespace OwnEnvironment {

// Sets a variable of this process, remembering what it replaces (or that it
// was not set) unless that is the program's own earlier value.
void Set(const char *name, const QByteArray &value);

// This process's environment with every variable Set() changed as the user
// had it (one changed since by anyone else stays as it is now).
QProcessEnvironment UserEnvironment();

// Runs fn with the user's values in this process's environment and puts the
// program's own back afterwards, for a system call that starts a program and
// takes no environment of its own. Only for the UI thread, briefly.
void RunWithUserEnvironment(const std::function<void()> &fn);

} // namespace OwnEnvironment
