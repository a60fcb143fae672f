#pragma once

// Command lines for the tests' helper program `emit` (prints given bytes,
// sleeps, exits with a given code), and a check that a process still exists.

#include <QString>
#include <QStringList>

#include <algorithm>

#ifdef _WIN32
#include "platform/win32/Win32.h"
#else
#include <QFile>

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

// True while the process runs; one that has ended but is not yet reaped
// (a zombie) has ended.
inline bool ProcessExists(qint64 pid)
{
#ifndef _WIN32
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (name) S ...": the state follows the last parenthesis.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
#else
    return pid > 0 && win32::ProcessExists(std::uint32_t(pid));
#endif
}
