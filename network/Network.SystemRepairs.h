#pragma once

#include "platform/RunProcess.h"

#include <QCoreApplication>
#include <QString>

class QDBusConnection;

// The Linux edition's repairs through the system's own services on the
// system bus, with polkit deciding who may: systemd-resolved empties its DNS
// cache, NetworkManager activates again the connection that carries the
// default route (which asks for the address again). The program runs them
// as commands of its own (the switches below), so they stream into the panel
// and close with the runner's line like any command; each prints one pt-BR
// sentence and ends with 0 when done, 1 when not. The calls are Linux only.
class TSystemRepairs
{
public:
    TSystemRepairs() = delete;

    struct TOutcome
    {
        bool Done = false;
        QString Text;
    };

    static TOutcome FlushDnsCaches(const QDBusConnection &bus);
    static TOutcome RenewAddress(const QDBusConnection &bus);

    static constexpr const char *FlushDnsSwitch = "--flush-dns-caches";
    static constexpr const char *RenewAddressSwitch = "--renew-address";
    // This program with one of the switches above (the same on every
    // system, so the Linux table can be checked anywhere).
    static QString CommandLine(const char *ASwitch)
    {
        return TRunProcess::QuoteArgument(QCoreApplication::applicationFilePath()) + QLatin1Char(' ') +
               QLatin1String(ASwitch);
    }

    // How long a call may take: a polkit prompt waits for the user.
    static constexpr int ReplyWaitMs = 120000;

    static inline const QString NoResolved =
        QStringLiteral("Este sistema não usa o systemd-resolved: não há cache DNS do sistema a limpar.");
    static inline const QString NoNetworkManager =
        QStringLiteral("Este sistema não usa o NetworkManager: não há conexão a renovar por ele.");
    static inline const QString NoSystemBus =
        QStringLiteral("O barramento de serviços do sistema (D-Bus) não está disponível: nada foi feito.");
    static inline const QString NoDefaultRoute =
        QStringLiteral("Nenhuma conexão ativa leva à rota padrão: não há endereço a renovar.");
};
