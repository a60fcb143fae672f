/*
 * Parses the first argument into one of the window-less switches, checks the argument count and
 * the target host, and then runs the switch under a QCoreApplication, returning its exit code. An
 * unknown switch, an extra argument or an invalid host prints the problem and the usage to stderr
 * and returns 2. No argument returns nullopt, so the caller opens the window. On Windows the
 * parent console is attached before anything is written; outside Windows the repair switches go
 * over the system D-Bus.
 */
#include "app/CommandLine.h"

#include "config/BuildSettings.h"
#include "config/Settings.h"
#include "network/Network.LinkQuality.h"
#include "network/Network.Report.h"
#ifndef Q_OS_WIN
#include "network/Network.SystemRepairs.h"

#include <QDBusConnection>
#endif

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <string>

#ifdef Q_OS_WIN
#include "platform/win32/Win32.h"
#endif

namespace {

// UTF-8 everywhere: the panel reads the program's own lines as UTF-8 (no
// code page can lose a character), and a Windows console is written as text.
void WriteUtf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
#ifdef Q_OS_WIN
    win32::WriteStandardOutput(bytes.toStdString());
#else
    // Flushed after every write, so each line of the link test shows up as soon as it is produced.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
#endif
}

void WriteError(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Errors always go through stdio to stderr, with no Windows branch.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Only the target host varies between runs: the configured host for --report, and the given or
// configured one for the link test.
TLinkQuality::TOptions Options(const QString &host)
{
    TLinkQuality::TOptions options;
    options.TargetHost = host;
    options.ConnectivityUrl = Settings::ConnectivityUrl();
    options.Gateway = Settings::GatewayAddress();
    options.DnsServer = Settings::DnsServerAddress();
    return options;
}

QString Usage()
{
    QString usage = QStringLiteral("Uso: quillmar [opção]\n"
                                   "Sem opção, abre a janela do programa.\n\n"
                                   "  --report                 imprime o relatório do atendimento (identidade,\n"
                                   "                           conectividade, qualidade da conexão) e sai;\n"
                                   "                           não abre janela nem precisa de tela\n"
                                   "  --link-quality-test [HOST]  só o teste de qualidade da conexão, linha a linha\n"
                                   "                           (HOST: nome de host ou endereço IPv4; sem ele, o destino\n"
                                   "                           configurado)\n"
                                   "  --version                mostra a versão\n"
                                   "  --help                   mostra esta ajuda\n");
#ifndef Q_OS_WIN
    // These switches are listed only where RunCommandLine recognises them.
    usage += QStringLiteral("  --flush-dns-caches       limpa o cache DNS do sistema (systemd-resolved)\n"
                            "  --renew-address          renova o endereço da conexão da rota padrão\n"
                            "                           (NetworkManager)\n");
#endif
    return usage;
}

// A command line the program does not accept: what is wrong, then the usage.
int UsageError(const QString &problem)
{
    WriteError(QStringLiteral("quillmar: %1\n\n").arg(problem) + Usage());
    // 2 marks a bad command line, apart from a failed repair (1) and success (0).
    return 2;
}

int Report()
{
    // No line callback, so nothing is printed until the whole report text has been assembled.
    const TLinkQuality::TResult run = TLinkQuality::Run(Options(Settings::TargetHost()), {});
    TReport::TInputs inputs;
    inputs.When = QDateTime::currentDateTime();
    inputs.Version = QStringLiteral(QUILLMAR_VERSION);
    inputs.Identity = TReport::MachineIdentity();
    inputs.Connectivity = TConnectivityVerdict::Text(run.Connectivity.Kind);
    inputs.Diagnosis = TLinkQuality::VerdictText(run.Verdict);
    inputs.LinkQuality = run.Lines;
    WriteUtf8(TReport::Text(inputs));
    return 0;
}

int LinkQualityTest(const QString &host)
{
    // Lines are written as the test produces them; the exit code is 0 whatever the verdict.
    TLinkQuality::Run(Options(host), [](const QString &line) { WriteUtf8(line + QLatin1Char('\n')); });
    return 0;
}

#ifndef Q_OS_WIN
// The repairs the Linux edition asks of the system's services.
int Repair(TSystemRepairs::TOutcome (*repair)(const QDBusConnection &))
{
    const TSystemRepairs::TOutcome outcome = repair(QDBusConnection::systemBus());
    WriteUtf8(outcome.Text + QLatin1Char('\n'));
    // Exits with 1 when the service did not carry out the repair; its text is printed either way.
    return outcome.Done ? 0 : 1;
}
#endif

} // namespace

std::optional<int> RunCommandLine(int argc, char **argv)
{
    // No argument: the window.
    if (argc < 2)
        return std::nullopt;

    // chosen stays unset when no switch matches; accepted == 0 returns before it is read.
    enum { HelpSwitch, VersionSwitch, ReportSwitch, LinkSwitch, FlushDnsSwitch, RenewAddressSwitch } chosen;
    const QString first = QString::fromLocal8Bit(argv[1]);
    // Counts the switch itself. For example, "--version x" gives argc 3 > 1 + 1, so "x" is
    // reported as extra, while "--link-quality-test host" gives argc 3, which is not > 1 + 2, so
    // it is accepted.
    int accepted = 1; // arguments the switch takes beyond itself
    QString host;
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        chosen = HelpSwitch;
    else if (first == QLatin1String("--version"))
        chosen = VersionSwitch;
    else if (first == QLatin1String("--report"))
        chosen = ReportSwitch;
    else if (first == QLatin1String(TLinkQuality::CommandSwitch)) {
        chosen = LinkSwitch;
        accepted = 2;
        // Without a host, the configured target is used, and it is validated below like a given
        // one.
        host = argc > 2 ? QString::fromLocal8Bit(argv[2]) : Settings::TargetHost();
    }
#ifndef Q_OS_WIN
    else if (first == QLatin1String(TSystemRepairs::FlushDnsSwitch))
        chosen = FlushDnsSwitch;
    else if (first == QLatin1String(TSystemRepairs::RenewAddressSwitch))
        chosen = RenewAddressSwitch;
#endif
    else {
        accepted = 0;
    }

#ifdef Q_OS_WIN
    // Attached before any output, so usage errors also reach the console that started the program.
    win32::AttachParentConsole();
#endif
    if (accepted == 0)
        return UsageError(QStringLiteral("opção desconhecida: %1").arg(first));
    if (argc > 1 + accepted)
        return UsageError(QStringLiteral("argumento a mais: %1").arg(QString::fromLocal8Bit(argv[1 + accepted])));
    if (chosen == LinkSwitch && !Settings::IsPlainHostName(host))
        return UsageError(
            QStringLiteral("destino inválido: \"%1\" (use um nome de host ou um endereço IPv4)").arg(host));

    // Created only after every check has passed; it lives until return, covering the switch's
    // work.
    QCoreApplication core(argc, argv);
    switch (chosen) {
    case HelpSwitch:
        WriteUtf8(Usage());
        return 0;
    case VersionSwitch:
        WriteUtf8(QStringLiteral("Quillmar %1\n").arg(QStringLiteral(QUILLMAR_VERSION)));
        return 0;
    case ReportSwitch:
        return Report();
    case LinkSwitch:
        return LinkQualityTest(host);
#ifndef Q_OS_WIN
    case FlushDnsSwitch:
        return Repair(&TSystemRepairs::FlushDnsCaches);
    case RenewAddressSwitch:
        return Repair(&TSystemRepairs::RenewAddress);
#else
    // These enumerators are never chosen on Windows; they are listed only so the switch covers
    // every value.
    case FlushDnsSwitch:
    case RenewAddressSwitch:
        break;
#endif
    }
    // Reached only by the Windows-only cases above.
    return std::nullopt;
}
