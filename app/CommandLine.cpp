#include "app/CommandLine.h"

#include "config/BuildSettings.h"
#include "config/Settings.h"
#include "network/Network.LinkQuality.h"
#include "network/Network.Report.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <cstring>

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
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
#endif
}

TLinkQuality::TOptions Options(const QString &host)
{
    TLinkQuality::TOptions options;
    options.TargetHost = Settings::IsPlainHostName(host) ? host : Settings::TargetHost();
    options.ConnectivityUrl = Settings::ConnectivityUrl();
    options.Gateway = Settings::GatewayAddress();
    options.DnsServer = Settings::DnsServerAddress();
    return options;
}

int Help()
{
    WriteUtf8(QStringLiteral("Uso: quillmar [opção]\n"
                             "Sem opção, abre a janela do programa.\n\n"
                             "  --report                 imprime o relatório do atendimento (identidade,\n"
                             "                           conectividade, qualidade da conexão) e sai;\n"
                             "                           não abre janela nem precisa de tela\n"
                             "  --link-quality-test [HOST]  só o teste de qualidade da conexão, linha a linha\n"
                             "  --help                   mostra esta ajuda\n"));
    return 0;
}

int Report()
{
    const TLinkQuality::TResult run = TLinkQuality::Run(Options(Settings::TargetHost()), {});
    TReport::TInputs inputs;
    inputs.When = QDateTime::currentDateTime();
    inputs.Version = QStringLiteral(QUILLMAR_VERSION);
    inputs.Identity = TReport::MachineIdentity();
    inputs.Connectivity = TConnectivityVerdict::Text(run.Connectivity.Kind);
    inputs.LinkQuality = run.Lines;
    WriteUtf8(TReport::Text(inputs));
    return 0;
}

int LinkQualityTest(const QString &host)
{
    TLinkQuality::Run(Options(host), [](const QString &line) { WriteUtf8(line + QLatin1Char('\n')); });
    return 0;
}

} // namespace

std::optional<int> RunCommandLine(int argc, char **argv)
{
    enum { None, HelpSwitch, ReportSwitch, LinkSwitch } chosen = None;
    QString host;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strncmp(arg, "--type=", 7) == 0)
            return std::nullopt;
        if (chosen != None)
            continue;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
            chosen = HelpSwitch;
        else if (std::strcmp(arg, "--report") == 0)
            chosen = ReportSwitch;
        else if (std::strcmp(arg, TLinkQuality::CommandSwitch) == 0) {
            chosen = LinkSwitch;
            if (i + 1 < argc)
                host = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    if (chosen == None)
        return std::nullopt;
#ifdef Q_OS_WIN
    win32::AttachParentConsole();
#endif
    QCoreApplication core(argc, argv);
    switch (chosen) {
    case HelpSwitch:
        return Help();
    case ReportSwitch:
        return Report();
    case LinkSwitch:
        return LinkQualityTest(host);
    default:
        return std::nullopt;
    }
}
