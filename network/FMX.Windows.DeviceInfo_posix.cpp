/*
 * Implements the POSIX side: the host name from gethostname, the user from the password entry of
 * the real user id, and the system name from the first os-release file that yields one, else
 * "Linux".
 */
#include "network/FMX.Windows.DeviceInfo.h"

#include <QFile>

#include <climits>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

QString TWindowsInfoProvider::GetComputerName()
{
    char buffer[HOST_NAME_MAX + 1] = {};
    // The buffer is zero-filled and sized one past HOST_NAME_MAX. A truncated name may lack its
    // null, which strnlen then detects.
    if (::gethostname(buffer, sizeof buffer) != 0)
        return QStringLiteral("Desconhecido");
    const size_t length = ::strnlen(buffer, sizeof buffer);
    if (length == sizeof buffer) // truncated, no terminating null
        return QStringLiteral("Desconhecido");
    return NameThatFits(QString::fromLocal8Bit(buffer, qsizetype(length)), int(sizeof buffer));
}

QString TWindowsInfoProvider::GetUserName()
{
    const passwd *entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_name)
        return QStringLiteral("Desconhecido");
    return NameThatFits(QString::fromLocal8Bit(entry->pw_name), UserNameCapacity);
}

QString TWindowsInfoProvider::ComputeVersion()
{
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // At most 64 KiB is read. A file that opens but names nothing falls through to the next
        // path.
        const QString name = OsReleaseName(file.read(64 * 1024));
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("Linux");
}
