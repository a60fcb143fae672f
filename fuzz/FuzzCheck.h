#pragma once

// Shared by the fuzz targets: a broken invariant is a finding. It is reported
// and the run aborts, so libFuzzer keeps the input as a reproducer.

#include <QByteArray>
#include <QByteArrayView>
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

// The input as UTF-8 text, except that encoded surrogates (ED A0..BF xx)
// become lone UTF-16 surrogates, which a page's script can put into its
// document and UTF-8 cannot carry.
inline QString DecodeWithLoneSurrogates(QByteArrayView input)
{
    QString text;
    qsizetype from = 0;
    for (qsizetype i = 0; i + 2 < input.size(); ++i) {
        const auto b0 = quint8(input[i]);
        const auto b1 = quint8(input[i + 1]);
        const auto b2 = quint8(input[i + 2]);
        if (b0 == 0xED && b1 >= 0xA0 && b1 <= 0xBF && b2 >= 0x80 && b2 <= 0xBF) {
            text += QString::fromUtf8(input.sliced(from, i - from));
            text += QChar(char16_t(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F)));
            i += 2;
            from = i + 1;
        }
    }
    text += QString::fromUtf8(input.sliced(from));
    return text;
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
