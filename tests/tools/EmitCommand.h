#pragma once

// Command lines for the tests' helper program `emit` (prints given bytes,
// sleeps, exits with a given code), and a check that a process still exists.

#include <QString>
#include <QStringList>

#include <algorithm>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#endif

inline QString EmitPath()
{
    QString path = QStringLiteral(QUILLMAR_TEST_TOOLS_DIR "/emit");
#ifdef Q_OS_WIN
    path += QStringLiteral(".exe");
#endif
    return path;
}

// A command line for the helper; arguments holding white space are quoted.
inline QString Emit(const QStringList &args)
{
    QStringList parts{QLatin1Char('"') + EmitPath() + QLatin1Char('"')};
    for (const QString &a : args) {
        const bool quote = a.isEmpty() || std::any_of(a.begin(), a.end(), [](QChar ch) { return ch.isSpace(); });
        parts << (quote ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    }
    return parts.join(QLatin1Char(' '));
}

inline bool ProcessExists(qint64 pid)
{
#ifndef _WIN32
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
#else
    Q_UNUSED(pid);
    return false;
#endif
}
