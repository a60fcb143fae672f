#include "network/FMX.Windows.DeviceInfo.h"

#include <QList>

namespace {

std::optional<int> Number(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Undoes the shell-style quoting os-release values may carry.
QString Unquote(QByteArray value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front()) {
        const char quote = value.front();
        value = value.mid(1, value.size() - 2);
        if (quote == '"') {
            QByteArray out;
            for (qsizetype i = 0; i < value.size(); ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                out.append(value[i]);
            }
            value = out;
        }
    }
    return QString::fromUtf8(value);
}

} // namespace

QString TWindowsInfoProvider::GetWindowsVersion()
{
    // Worked out once: later calls give the same text even if the system
    // changes meanwhile.
    static const QString version = ComputeVersion();
    return version;
}

TWindowsInfoProvider::TOSVersion TWindowsInfoProvider::ApplyRegistry(TOSVersion version,
                                                                    const TRegistryVersion &registry)
{
    if (registry.CurrentMajorVersionNumber) {
        version.Major = int(*registry.CurrentMajorVersionNumber);
        if (registry.CurrentMinorVersionNumber)
            version.Minor = int(*registry.CurrentMinorVersionNumber);
    } else if (registry.CurrentVersion) {
        const QStringList parts = registry.CurrentVersion->split(QLatin1Char('.'));
        if (parts.size() == 2) {
            if (const auto major = Number(parts[0]))
                version.Major = *major;
            if (const auto minor = Number(parts[1]))
                version.Minor = *minor;
        }
    }

    std::optional<int> build;
    if (registry.CurrentBuild)
        build = Number(*registry.CurrentBuild);
    if (!build && registry.CurrentBuildNumber)
        build = Number(*registry.CurrentBuildNumber);
    if (build)
        version.Build = *build;
    return version;
}

QString TWindowsInfoProvider::WindowsName(const TOSVersion &v)
{
    const bool ws = v.Workstation;
    // Registry values are any 32-bit number: the key is computed wide enough
    // that no pair overflows, and a minor version of 100 or more (or below
    // 0) matches no row instead of passing for another version.
    const qint64 key = v.Minor >= 0 && v.Minor < 100 ? qint64(v.Major) * 100 + v.Minor : -1;
    switch (key) {
    case 500:
        return QStringLiteral("Windows 2000");
    case 501:
        return QStringLiteral("Windows XP");
    case 502:
        if (ws && v.X64)
            return QStringLiteral("Windows XP");
        return v.R2 ? QStringLiteral("Windows Server 2003 R2") : QStringLiteral("Windows Server 2003");
    case 600:
        return ws ? QStringLiteral("Windows Vista") : QStringLiteral("Windows Server 2008");
    case 601:
        return ws ? QStringLiteral("Windows 7") : QStringLiteral("Windows Server 2008 R2");
    case 602:
        return ws ? QStringLiteral("Windows 8") : QStringLiteral("Windows Server 2012");
    case 603:
        return ws ? QStringLiteral("Windows 8.1") : QStringLiteral("Windows Server 2012 R2");
    case 1000:
        if (ws)
            return v.Build < 22000 ? QStringLiteral("Windows 10") : QStringLiteral("Windows 11");
        if (v.Build < 17763)
            return QStringLiteral("Windows Server 2016");
        if (v.Build < 20348)
            return QStringLiteral("Windows Server 2019");
        return QStringLiteral("Windows Server 2022");
    default:
        return QStringLiteral("Windows");
    }
}

QString TWindowsInfoProvider::NameThatFits(const QString &name, int capacity)
{
    if (name.isEmpty() || name.size() >= capacity)
        return QStringLiteral("Desconhecido");
    return name;
}

QString TWindowsInfoProvider::OsReleaseName(const QByteArray &osRelease)
{
    QString pretty;
    QString name;
    for (const QByteArray &raw : osRelease.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("PRETTY_NAME="))
            pretty = Unquote(line.mid(12));
        else if (line.startsWith("NAME="))
            name = Unquote(line.mid(5));
    }
    return pretty.isEmpty() ? name : pretty;
}
