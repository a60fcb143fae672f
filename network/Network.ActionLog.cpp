/*
 * Records each network action in a static vector whose last element is the current action. Begin
 * appends a record. AppendOutput, Finish and NotStarted touch only that last record, and the
 * latter two only while it is Running, so an older command ending late never rewrites a newer
 * record. ReportLines turns every record into numbered report text, and LatestDiagnosis searches
 * records newest first.
 */
#include "network/Network.ActionLog.h"

#include "network/Network.ElevatedCatalogue.h"

std::vector<TActionLog::TRecord> TActionLog::FRecords;

namespace {
// Only the elevated actions have a script name. Begin relies on an empty name to tell the other
// actions apart.
QString ScriptName(TNetworkType action)
{
    switch (action) {
    case ntTestWMIRepo:
        return QStringLiteral("Testar o repositório WMI");
    case ntRepairWMIRepo:
        return QStringLiteral("Reparar o repositório WMI");
    case ntResetNetbios:
        return QStringLiteral("Redefinir NetBIOS, IP e catálogo Winsock");
    case ntResetNetworkComponents:
        return QStringLiteral("Resetar componentes de rede");
    case ntRestoreWindowsUpdate:
        return QStringLiteral("Restaurar o Windows Update");
    case ntValidateRestoreSystemFiles:
        return QStringLiteral("Validar e restaurar arquivos do sistema");
    default:
        return {};
    }
}

QString Duration(qint64 ms)
{
    // Milliseconds become seconds with one decimal and a comma, so 1234 gives "1,2 s".
    return QStringLiteral("%1 s").arg(QString::number(ms / 1000.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')));
}
} // namespace

QString TActionLog::Label(TNetworkType AAction)
{
    switch (AAction) {
    case ntComputerInfo:
        return QStringLiteral("Interfaces");
    case ntShowArpTable:
        return QStringLiteral("Tabela de endereços ARP");
    case ntPingTest:
        return QStringLiteral("Testes de PING AMAZON");
    case ntTraceRoute:
        return QStringLiteral("Contagem de nós ate o destino");
    case ntLinkQualityTest:
        return QStringLiteral("Qualidade da conexão");
    case ntChangeIP:
        return QStringLiteral("Trocar IP por um proximo livre");
    case ntResetTCPStack:
        return QStringLiteral("Redefinir Pilha TCP/IP");
    case ntClearDNS:
        return QStringLiteral("Limpar o cache DNS");
    case ntTestWMIRepo:
        return QStringLiteral("Testes do Repositório WMI ");
    case ntRepairWMIRepo:
        return QStringLiteral("Reparar o Repositorio WMI");
    case ntResetNetbios:
        return QStringLiteral("Redefinir Netbios,  IP e Catálogo");
    case ntResetNetworkComponents:
        return QStringLiteral("Resetar componentes de rede");
    case ntRestoreWindowsUpdate:
        return QStringLiteral("Restaura o Windows Update");
    case ntValidateRestoreSystemFiles:
        return QStringLiteral("Validar e restaurar arquivos do Windows");
    }
    // Reached for any value the switch does not list, giving an empty label.
    return {};
}

TActionLog::TRecord *TActionLog::Current()
{
    return FRecords.empty() ? nullptr : &FRecords.back();
}

void TActionLog::Begin(TNetworkType AAction, const QString &ACommandLine)
{
    const QDateTime now = QDateTime::currentDateTime();
    // A previous command still running is closed as Replaced, with its duration measured up to the
    // new start.
    if (TRecord *previous = Current(); previous && previous->Status == TStatus::Running) {
        previous->Status = TStatus::Replaced;
        previous->DurationMs = previous->Started.msecsTo(now);
    }
    TRecord record;
    record.Action = AAction;
    record.Label = Label(AAction);
    record.CommandLine = ACommandLine;
    record.ScriptName = ScriptName(AAction);
    record.Started = now;
    // A record without a command line is settled at once, so Finish and NotStarted never touch it.
    // Actions with no script name become Idle. Actions with a script and no no-equivalent text for
    // the current system become ScriptShown, and the rest become NoEquivalent. A zero duration
    // keeps " até agora" out of the report.
    if (ACommandLine.isEmpty()) {
        // Nothing runs: a script shown, or an action without a command.
        record.Status = record.ScriptName.isEmpty() ? TStatus::Idle
                        : TElevatedCatalogue::NoEquivalent(AAction, TElevatedCatalogue::System()).isEmpty()
                            ? TStatus::ScriptShown
                            : TStatus::NoEquivalent;
        record.DurationMs = 0;
    }
    // A record with a command line stays Running with DurationMs -1 until Finish or NotStarted.
    FRecords.push_back(std::move(record));
}

void TActionLog::AppendOutput(const QString &ALine)
{
    TRecord *record = Current();
    if (!record)
        return;
    record->Output.push_back(ALine);
    // The newest MaxOutputLines lines are kept. The 2001st line drops the first one and makes
    // OutputDropped 1.
    if (record->Output.size() > size_t(MaxOutputLines)) {
        record->Output.pop_front();
        ++record->OutputDropped;
    }
}

void TActionLog::Finish(const TExitStatus &AStatus)
{
    TRecord *record = Current();
    // With no current record, or one that has already closed, the exit is ignored.
    if (!record || record->Status != TStatus::Running)
        return;
    record->DurationMs = record->Started.msecsTo(QDateTime::currentDateTime());
    record->ExitCode = int(AStatus.Code);
    // Signal stays 0 unless the command was ended by a signal, which StatusText then reports in
    // place of the exit code.
    record->Signal = AStatus.Signalled ? AStatus.Signal : 0;
    record->Status = AStatus.Success() ? TStatus::Success : TStatus::Failed;
}

QString TActionLog::LatestDiagnosis()
{
    // Searches newest first, skipping everything except successful link-quality tests. A
    // qualifying record without a verdict line passes the search on to older records. Within a
    // record, the last verdict line wins.
    for (auto record = FRecords.rbegin(); record != FRecords.rend(); ++record) {
        if (record->Action != ntLinkQualityTest || record->Status != TStatus::Success)
            continue;
        for (auto line = record->Output.rbegin(); line != record->Output.rend(); ++line)
            if (line->startsWith(QStringLiteral("Diagnóstico: ")))
                return *line;
    }
    return {};
}

void TActionLog::NotStarted(const QString &AReason)
{
    TRecord *record = Current();
    if (!record || record->Status != TStatus::Running)
        return;
    record->DurationMs = 0;
    record->Status = TStatus::NotStarted;
    record->Error = AReason;
}

const std::vector<TActionLog::TRecord> &TActionLog::Records()
{
    return FRecords;
}

// Afterwards Current is null, so output and endings are ignored until the next Begin.
void TActionLog::Clear()
{
    FRecords.clear();
}

QString TActionLog::StatusText(const TRecord &ARecord)
{
    switch (ARecord.Status) {
    case TStatus::Running:
        return QStringLiteral("ainda em execução");
    case TStatus::Success:
        return QStringLiteral("concluída com sucesso");
    case TStatus::Failed:
        // A signal takes precedence over the exit code. A negative code is shown as unsigned
        // hexadecimal, so -1 prints as FFFFFFFF.
        return ARecord.Signal != 0 ? QStringLiteral("falhou (encerrada pelo sinal %1)").arg(ARecord.Signal)
               : ARecord.ExitCode < 0
                   // A Windows status such as 0xC0000005: a crash, not a code the command chose.
                   ? QStringLiteral("falhou (código de saída 0x%1)")
                         .arg(QString::number(quint32(ARecord.ExitCode), 16).toUpper())
                   : QStringLiteral("falhou (código de saída %1)").arg(ARecord.ExitCode);
    case TStatus::NotStarted:
        return QStringLiteral("falhou (não foi possível iniciar: %1)").arg(ARecord.Error);
    case TStatus::Replaced:
        return QStringLiteral("substituída pela ação seguinte antes de terminar");
    case TStatus::ScriptShown:
        return QStringLiteral("script mostrado para execução como administrador");
    case TStatus::NoEquivalent:
        return QStringLiteral("sem equivalente neste sistema; nada a executar");
    case TStatus::Idle:
        return QStringLiteral("nada a executar");
    }
    return {};
}

QStringList TActionLog::ReportLines(const QDateTime &ANow)
{
    QStringList out;
    if (FRecords.empty()) {
        out.append(QStringLiteral("Nenhuma ação executada."));
        return out;
    }
    int number = 0;
    for (const TRecord &record : FRecords) {
        out.append(QString());
        out.append(QStringLiteral("%1. %2").arg(++number).arg(record.Label));
        if (!record.CommandLine.isEmpty())
            out.append(QStringLiteral("Comando: %1").arg(record.CommandLine));
        if (!record.ScriptName.isEmpty())
            out.append(QStringLiteral("Script: %1").arg(record.ScriptName));
        out.append(QStringLiteral("Início: %1").arg(record.Started.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
        // A record still running (DurationMs -1) is measured up to ANow and marked " até agora".
        const qint64 duration = record.DurationMs >= 0 ? record.DurationMs : record.Started.msecsTo(ANow);
        out.append(QStringLiteral("Duração: %1%2")
                       .arg(Duration(duration), record.DurationMs >= 0 ? QString() : QStringLiteral(" até agora")));
        out.append(QStringLiteral("Situação: %1").arg(StatusText(record)));
        // Records that ran no command have no output section.
        if (record.CommandLine.isEmpty())
            continue;
        if (record.OutputDropped > 0)
            out.append(QStringLiteral("Saída (últimas %1 linhas; %2 linhas anteriores omitidas):")
                           .arg(record.Output.size())
                           .arg(record.OutputDropped));
        else
            out.append(record.Output.empty() ? QStringLiteral("Saída: (nenhuma)") : QStringLiteral("Saída:"));
        for (const QString &line : record.Output)
            out.append(QStringLiteral("  ") + line);
    }
    return out;
}
