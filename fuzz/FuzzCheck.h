#pragma once

// Shared by the fuzz targets: a broken invariant is a finding. It is reported
// and the run aborts, so libFuzzer keeps the input as a reproducer.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

[[noreturn]] inline void Broken(const char *invariant, const QString &detail)
{
    std::fprintf(stderr, "\n==FUZZ== invariant broken: %s\n%s\n", invariant, qUtf8Printable(detail));
    std::fflush(stderr);
    std::abort();
}

// Readable form of a text for a report: control and non-ASCII characters as
// escapes, so a reproducer's difference can be seen in a terminal.
inline QString Show(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('"') && c != QLatin1Char('\\'))
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('"');
}

inline QString Show(const QStringList &lines)
{
    QStringList shown;
    for (const QString &line : lines)
        shown << Show(line);
    return QStringLiteral("[%1]").arg(shown.join(QStringLiteral(", ")));
}

// Qt's warnings would flood the fuzzer's output at every execution; the
// invariants are what counts.
inline void SilenceQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

} // namespace Fuzz

#define FUZZ_REQUIRE(condition, detail)                                                                              \
    do {                                                                                                             \
        if (!(condition))                                                                                            \
            ::Fuzz::Broken(#condition, (detail));                                                                    \
    } while (false)
