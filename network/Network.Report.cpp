#include "network/Network.Report.h"

#include "network/FMX.Windows.DeviceInfo.h"

namespace {
void Section(QStringList &out, const QString &title, const QStringList &lines)
{
    out.append(QString());
    out.append(QStringLiteral("== %1 ==").arg(title));
    out.append(lines);
}

// A figure the page printed starts with a digit; anything else ("Unknown")
// it did not print.
bool IsFigure(const QString &figure)
{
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
    if (!IsFigure(figure))
        return QStringLiteral("%1: desconhecido").arg(name);
    return QStringLiteral("%1: %2 (%3)")
        .arg(name, Figure(figure, unit),
             final ? QStringLiteral("final") : QStringLiteral("parcial: a página ainda media quando foi lida"));
}
} // namespace

QString TReport::Text(const TInputs &AInputs)
{
    QStringList out;
    out.append(Title());
    out.append(QStringLiteral("Data e hora: %1").arg(AInputs.When.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
    out.append(QStringLiteral("Versão do programa: %1").arg(AInputs.Version));
    out.append(QStringLiteral("Computador: %1").arg(AInputs.Identity.Computer));
    out.append(QStringLiteral("Usuário: %1").arg(AInputs.Identity.User));
    out.append(QStringLiteral("Sistema: %1").arg(AInputs.Identity.System));
    out.append(QStringLiteral("Conectividade: %1").arg(AInputs.Connectivity));
    if (AInputs.Speed)
        Section(out, QStringLiteral("Teste de velocidade"), *AInputs.Speed);
    if (AInputs.LinkQuality)
        Section(out, QStringLiteral("Qualidade da conexão"), *AInputs.LinkQuality);
    if (AInputs.Actions)
        Section(out, QStringLiteral("Ações executadas"), *AInputs.Actions);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TReport::TIdentity TReport::MachineIdentity()
{
    return {TWindowsInfoProvider::GetComputerName(), TWindowsInfoProvider::GetUserName(),
            TWindowsInfoProvider::GetWindowsVersion()};
}

QStringList TReport::SpeedLines(const TSpeedFigures &AData, bool AOnline)
{
    if (!AOnline)
        return {QStringLiteral("Nenhuma medição: sem conexão com a Internet quando o programa abriu.")};
    if (AData.Download.isEmpty())
        return {QStringLiteral("Nenhuma medição: a página de medição falhou ou não respondeu a tempo.")};
    QStringList figures{
        SpeedFigureLine(QStringLiteral("Download"), AData.Download, AData.DownloadUnit, AData.DownloadFinal),
        AData.UploadEstimated
            ? QStringLiteral("Upload (estimativa): %1 %2").arg(AData.Upload, AData.UploadUnit)
            : SpeedFigureLine(QStringLiteral("Upload"), AData.Upload, AData.UploadUnit, AData.UploadFinal),
        QStringLiteral("Latência com carga: %1").arg(Figure(AData.Latency, QStringLiteral("ms"))),
    };
    if (IsFigure(AData.UnloadedLatency))
        figures.append(QStringLiteral("Latência sem carga: %1 ms").arg(AData.UnloadedLatency));
    return figures + QStringList{
        QStringLiteral("IP: %1").arg(AData.IP),
        QStringLiteral("Provedor: %1").arg(AData.Provider),
        QStringLiteral("Localização: %1").arg(AData.Location),
        QStringLiteral("Servidores: %1").arg(AData.Servers),
    };
}
