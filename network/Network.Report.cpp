#include "network/Network.Report.h"

#include "network/FMX.Windows.DeviceInfo.h"

namespace {
void Section(QStringList &out, const QString &title, const QStringList &lines)
{
    out.append(QString());
    out.append(QStringLiteral("== %1 ==").arg(title));
    out.append(lines);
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
    return {
        AData.Final ? QStringLiteral("Leitura: final (a página já havia concluído a medição)")
                    : QStringLiteral("Leitura: parcial (a página ainda media quando os valores foram lidos)"),
        QStringLiteral("Download: %1 Mbps").arg(AData.Download),
        QStringLiteral("Upload (estimativa): %1 Mbps").arg(AData.Upload),
        QStringLiteral("Latência: %1 ms").arg(AData.Latency),
        QStringLiteral("IP: %1").arg(AData.IP),
        QStringLiteral("Provedor: %1").arg(AData.Provider),
        QStringLiteral("Localização: %1").arg(AData.Location),
        QStringLiteral("Servidores: %1").arg(AData.Servers),
    };
}
