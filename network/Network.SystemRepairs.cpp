/*
 * Carries out two repairs as D-Bus calls on the given bus: FlushDnsCaches asks systemd-resolved to
 * flush its caches, and RenewAddress asks NetworkManager to activate its primary connection again.
 * RenewAddress first reads the primary connection, its settings object and its first device. Every
 * call goes through Call, which allows a polkit prompt and blocks for up to ReplyWaitMs. Classify
 * sorts each error reply into four kinds (service absent, denied, no answer, other), and each kind
 * maps to its own pt-BR sentence in the returned TOutcome. A bus that is not connected returns
 * NoSystemBus before any call is made.
 */
#include "network/Network.SystemRepairs.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

constexpr const char *ResolvedService = "org.freedesktop.resolve1";
constexpr const char *ResolvedPath = "/org/freedesktop/resolve1";
constexpr const char *ResolvedManager = "org.freedesktop.resolve1.Manager";
constexpr const char *NmService = "org.freedesktop.NetworkManager";
constexpr const char *NmPath = "/org/freedesktop/NetworkManager";
constexpr const char *NmManager = "org.freedesktop.NetworkManager";
constexpr const char *NmActive = "org.freedesktop.NetworkManager.Connection.Active";
constexpr const char *NmDevice = "org.freedesktop.NetworkManager.Device";

enum class TFailure { None, Absent, Denied, NoAnswer, Other };

// Only an ErrorMessage reply counts as a failure. Any error name in the Spawn namespace counts as
// Absent, and so does systemd's NoSuchUnit. Names not listed fall to Other, and callers quote
// those names in their text.
TFailure Classify(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return TFailure::None;
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")) ||
        name == QLatin1String("org.freedesktop.systemd1.NoSuchUnit"))
        return TFailure::Absent;
    if (name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
        name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired") ||
        name == QLatin1String("org.freedesktop.PolicyKit1.Error.NotAuthorized") ||
        name == QLatin1String("org.freedesktop.NetworkManager.PermissionDenied"))
        return TFailure::Denied;
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
        name == QLatin1String("org.freedesktop.DBus.Error.TimedOut"))
        return TFailure::NoAnswer;
    return TFailure::Other;
}

// One call; a polkit agent may ask the user before the service answers.
QDBusMessage Call(const QDBusConnection &bus, const char *service, const QString &path, const char *interface,
                  const char *method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(service), path, QLatin1String(interface),
                                                          QLatin1String(method));
    message.setArguments(arguments);
    // Lets the service start a polkit prompt, so an unprivileged user can still be allowed instead
    // of refused at once.
    message.setInteractiveAuthorizationAllowed(true);
    // Blocks this thread for up to ReplyWaitMs (120000 ms, two minutes), so a user answering a
    // prompt is not cut off.
    return bus.call(message, QDBus::Block, TSystemRepairs::ReplyWaitMs);
}

// A property's value; `reply` holds the error when there is none.
QVariant Property(const QDBusConnection &bus, const char *service, const QString &path, const char *interface,
                  const char *name, QDBusMessage &reply)
{
    // The call goes into the caller's reply, so the caller can classify an error after the call
    // returns.
    reply = Call(bus, service, path, "org.freedesktop.DBus.Properties", "Get",
                 {QLatin1String(interface), QLatin1String(name)});
    // A reply with no arguments gives an invalid QVariant. Callers then see an empty path or an
    // empty list, not an error.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps the value in a D-Bus variant, which has to be unwrapped here.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

QString ObjectPath(const QVariant &value)
{
    // A value that is not an object path yields an empty string, which callers treat like "/".
    return qvariant_cast<QDBusObjectPath>(value).path();
}

QList<QDBusObjectPath> ObjectPaths(const QVariant &value)
{
    // An array of paths can arrive still marshalled as a QDBusArgument, which has to be
    // demarshalled first.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    return qvariant_cast<QList<QDBusObjectPath>>(value);
}

TSystemRepairs::TOutcome Failed(const QString &text)
{
    return {false, text};
}

} // namespace

TSystemRepairs::TOutcome TSystemRepairs::FlushDnsCaches(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return Failed(NoSystemBus);
    const QDBusMessage reply = Call(bus, ResolvedService, QLatin1String(ResolvedPath), ResolvedManager, "FlushCaches");
    switch (Classify(reply)) {
    case TFailure::None:
        return {true, QStringLiteral("Cache DNS do sistema limpo pelo systemd-resolved.")};
    case TFailure::Absent:
        return Failed(NoResolved);
    case TFailure::Denied:
        return Failed(QStringLiteral("O sistema não autorizou a limpeza do cache DNS."));
    case TFailure::NoAnswer:
        return Failed(QStringLiteral("O systemd-resolved não respondeu a tempo: o cache DNS não foi limpo."));
    case TFailure::Other:
        // Other leaves the switch so the message below can include the error name.
        break;
    }
    return Failed(QStringLiteral("O systemd-resolved não limpou o cache DNS (erro %1).").arg(reply.errorName()));
}

TSystemRepairs::TOutcome TSystemRepairs::RenewAddress(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return Failed(NoSystemBus);
    auto failure = [](const QDBusMessage &reply) {
        switch (Classify(reply)) {
        case TFailure::Absent:
            return Failed(NoNetworkManager);
        case TFailure::Denied:
            return Failed(QStringLiteral("O sistema não autorizou a renovação do endereço."));
        case TFailure::NoAnswer:
            return Failed(QStringLiteral("O NetworkManager não respondeu a tempo: o endereço não foi renovado."));
        default:
            return Failed(QStringLiteral("O NetworkManager não renovou o endereço (erro %1).").arg(reply.errorName()));
        }
    };

    // The connection that carries the default route, and its device.
    QDBusMessage reply;
    const QString active =
        ObjectPath(Property(bus, NmService, QLatin1String(NmPath), NmManager, "PrimaryConnection", reply));
    // Each read is checked at once, because the next Property call overwrites reply.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return failure(reply);
    // NetworkManager uses "/" as its "no object" path. Here it means no connection holds the
    // default route.
    if (active.isEmpty() || active == QLatin1String("/"))
        return Failed(NoDefaultRoute);
    const QString connection = ObjectPath(Property(bus, NmService, active, NmActive, "Connection", reply));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return failure(reply);
    const QList<QDBusObjectPath> devices = ObjectPaths(Property(bus, NmService, active, NmActive, "Devices", reply));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return failure(reply);
    // A connection with no device cannot be activated on a device, so it is treated as having no
    // default route.
    if (connection.isEmpty() || connection == QLatin1String("/") || devices.isEmpty())
        return Failed(NoDefaultRoute);
    // These two reads only supply text for the message. If a read fails, its part of the sentence
    // is left empty, and the activation still goes ahead.
    const QString name = Property(bus, NmService, active, NmActive, "Id", reply).toString();
    const QString device = Property(bus, NmService, devices.constFirst().path(), NmDevice, "Interface", reply).toString();

    // Activating the active connection again on its device renews its
    // address and leaves every other connection (VPNs included) alone.
    reply = Call(bus, NmService, QLatin1String(NmPath), NmManager, "ActivateConnection",
                 {QVariant::fromValue(QDBusObjectPath(connection)), QVariant::fromValue(devices.constFirst()),
                  QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
    // The third argument, "/", names no specific object, so NetworkManager picks the activation
    // itself.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return failure(reply);
    // For example, a connection named "Home" on wlan0 gives "Conexão "Home" ativada de novo em
    // wlan0 pelo NetworkManager…".
    return {true, QStringLiteral("Conexão \"%1\" ativada de novo em %2 pelo NetworkManager: o endereço foi pedido outra vez.")
                      .arg(name, device)};
}
