/*
 * Builds the plain-text support report. Text lays out a title, date, version, a summary and the
 * optional sections, then passes every line through OneLine so embedded breaks or direction marks
 * cannot split or disguise lines. SpeedLines and SpeedReading share NoReading, so the detailed
 * section and the summary's few words agree on whether there is a reading and why not. A figure
 * counts as printed only when it starts with a digit.
 */
#include "network/Network.Report.h"

#include "network/FMX.Windows.DeviceInfo.h"

namespace {
void Section(QStringList &out, const QString &title, const QStringList &lines)
{
    // Each section is preceded by a blank line and a "== title ==" header.
    out.append(QString());
    out.append(QStringLiteral("== %1 ==").arg(title));
    out.append(lines);
}

// A figure the page did not give.
QString Known(const QString &value)
{
    // Both an empty value and the page's literal "Unknown" show as "desconhecido".
    return value.isEmpty() || value == QLatin1String("Unknown") ? QStringLiteral("desconhecido") : value;
}

// Marks that are not visible yet break the line or turn the text's direction.
bool IsInvisibleMark(char32_t c)
{
    // Every code point matched here is escaped by OneLine even though it is not a control
    // character.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C ||
           c == 0x2028 || c == 0x2029;
}

// Why there is no reading; empty when there is one.
QString NoReading(const TReport::TSpeedFigures &data, bool online)
{
    // Checked in priority order: offline at start-up, page never opened, a known failure text,
    // then a missing download figure. The first one that holds is the reason.
    if (!online)
        return QStringLiteral("sem conexão com a Internet quando o programa abriu");
    // Online by now, but not when the page was to be opened.
    if (data.NotOpened)
        return QStringLiteral("a verificação de conexão falhou quando o programa abriu e a página de medição não "
                              "foi aberta (a verificação seguinte passou)");
    if (!data.Failure.isEmpty())
        return data.Failure;
    if (data.Download.isEmpty())
        return QStringLiteral("a página de medição falhou ou não respondeu a tempo");
    return {};
}

// A figure the page printed starts with a digit; anything else ("Unknown")
// it did not print.
bool IsFigure(const QString &figure)
{
    // "12.3" counts as a figure; ".5", "Unknown" and an empty string do not.
    return !figure.isEmpty() && figure.front().isDigit();
}

// A figure and its unit as the page printed them; a missing one has no unit.
QString Figure(const QString &figure, const QString &unit)
{
    return IsFigure(figure) ? QStringLiteral("%1 %2").arg(figure, unit) : QStringLiteral("desconhecido");
}

// A speed figure's line, marked final or partial on its own.
QString SpeedFigureLine(const QString &name, const QString &figure, const QString &unit, bool final)
{
    // A missing figure gets no final or partial mark.
    if (!IsFigure(figure))
        return QStringLiteral("%1: desconhecido").arg(name);
    return QStringLiteral("%1: %2 (%3)")
        .arg(name, Figure(figure, unit),
             final ? QStringLiteral("final") : QStringLiteral("parcial: a página ainda media quando foi lida"));
}
} // namespace

QString TReport::OneLine(const QString &AText)
{
    QString out;
    out.reserve(AText.size());
    // Walks code points, not UTF-16 units, so a character outside the BMP is copied whole and an
    // escape shows its full code point.
    for (const char32_t c : AText.toUcs4()) {
        // C0 controls, DEL, C1 controls and the invisible marks become <U+XXXX>, with at least
        // four uppercase hex digits; all other characters are copied unchanged.
        if (c == '\n')
            out += QLatin1String("\\n");
        else if (c == '\r')
            out += QLatin1String("\\r");
        else if (c == '\t')
            out += QLatin1String("\\t");
        else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || IsInvisibleMark(c))
            out += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString TReport::Text(const TInputs &AInputs)
{
    const TIdentity &who = AInputs.Identity;
    QStringList out;
    out.append(Title());
    out.append(QStringLiteral("Data e hora: %1").arg(AInputs.When.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
    out.append(QStringLiteral("Versão do programa: %1").arg(AInputs.Version));
    QStringList summary;
    // When no link-quality test ran, the summary uses a "not evaluated" line instead.
    summary.append(
        AInputs.Diagnosis.isEmpty()
            ? QStringLiteral("Diagnóstico: não avaliado (o teste \"Qualidade da conexão\" não foi executado)")
            : AInputs.Diagnosis);
    summary.append(QStringLiteral("Conectividade: %1").arg(AInputs.Connectivity));
    if (!AInputs.SpeedReading.isEmpty())
        summary.append(QStringLiteral("Teste de velocidade: %1").arg(AInputs.SpeedReading));
    summary.append(QStringLiteral("Máquina: %1, %2, usuário %3").arg(who.Computer, who.System, who.User));
    Section(out, QStringLiteral("Resumo"), summary);
    Section(out, QStringLiteral("Máquina"),
            {QStringLiteral("Computador: %1").arg(who.Computer), QStringLiteral("Usuário: %1").arg(who.User),
             QStringLiteral("Sistema: %1").arg(who.System)});
    // The Speed, LinkQuality and Actions sections appear only when present, always in this order.
    if (AInputs.Speed)
        Section(out, QStringLiteral("Teste de velocidade"), *AInputs.Speed);
    if (AInputs.LinkQuality)
        Section(out, QStringLiteral("Qualidade da conexão"), *AInputs.LinkQuality);
    if (AInputs.Actions)
        Section(out, QStringLiteral("Ações executadas"), *AInputs.Actions);
    // Escaping runs after assembly and covers fixed lines too; the joined text ends with a
    // newline.
    for (QString &line : out)
        line = OneLine(line);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TReport::TIdentity TReport::MachineIdentity()
{
    // Order follows TIdentity's fields: computer, user, system.
    return {TWindowsInfoProvider::GetComputerName(), TWindowsInfoProvider::GetUserName(),
            TWindowsInfoProvider::GetWindowsVersion()};
}

QStringList TReport::SpeedLines(const TSpeedFigures &AData, bool AOnline)
{
    if (const QString why = NoReading(AData, AOnline); !why.isEmpty())
        return {QStringLiteral("Nenhuma medição: %1.").arg(why)};
    // An upload estimate is printed as given, with no final or partial mark.
    QStringList figures{
        SpeedFigureLine(QStringLiteral("Download"), AData.Download, AData.DownloadUnit, AData.DownloadFinal),
        AData.UploadEstimated
            ? QStringLiteral("Upload (estimativa): %1 %2").arg(AData.Upload, AData.UploadUnit)
            : SpeedFigureLine(QStringLiteral("Upload"), AData.Upload, AData.UploadUnit, AData.UploadFinal),
        QStringLiteral("Latência com carga: %1").arg(Figure(AData.Latency, QStringLiteral("ms"))),
    };
    // The unloaded latency line appears only when the page printed that figure.
    if (IsFigure(AData.UnloadedLatency))
        figures.append(QStringLiteral("Latência sem carga: %1 ms").arg(AData.UnloadedLatency));
    return figures + QStringList{
        QStringLiteral("IP: %1").arg(Known(AData.IP)),
        QStringLiteral("Provedor: %1").arg(Known(AData.Provider)),
        QStringLiteral("Localização: %1").arg(Known(AData.Location)),
        QStringLiteral("Servidores: %1").arg(Known(AData.Servers)),
    };
}

QString TReport::SpeedReading(const TSpeedFigures &AData, bool AOnline)
{
    if (const QString why = NoReading(AData, AOnline); !why.isEmpty())
        return QStringLiteral("nenhuma medição (%1)").arg(why);
    // Final only when every figure the page printed was final.
    const bool uploadFinal = AData.UploadEstimated || !IsFigure(AData.Upload) || AData.UploadFinal;
    // An upload estimate or a missing upload figure does not count against finality: a final
    // download with an estimated upload gives "leitura final", while a partial upload figure gives
    // "leitura parcial".
    return AData.DownloadFinal && uploadFinal ? QStringLiteral("leitura final") : QStringLiteral("leitura parcial");
}
