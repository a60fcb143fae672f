/*
 * Holds the platform-independent parts of TWindowsInfoProvider: the cached system name, conversion
 * of registry values for winver, the name-capacity rule and os-release parsing. The per-platform
 * files supply the name queries and ComputeVersion.
 */
#include "network/FMX.Windows.DeviceInfo.h"

#include <QList>

namespace {

// Undoes the shell-style quoting os-release values may carry.
QString Unquote(QByteArray value)
{
    // Trimming first lets quotes surrounded by spaces still be recognised.
    value = value.trimmed();
    // Both ends must hold the same quote, so a value such as `'abc"` is kept as it stands.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front()) {
        const char quote = value.front();
        value = value.mid(1, value.size() - 2);
        // Backslash escapes are removed only inside double quotes, so "a\"b" becomes a"b.
        // Single-quoted text is kept literally.
        if (quote == '"') {
            QByteArray out;
            for (qsizetype i = 0; i < value.size(); ++i) {
                // A lone trailing backslash has nothing after it and is kept as is.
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
    // Present strings become std::wstring, and absent ones stay absent.
    auto wide = [](const std::optional<QString> &value) {
        return value ? std::optional<std::wstring>(value->toStdWString()) : std::nullopt;
    };
    winver::TRegistryVersion values;
    values.CurrentMajorVersionNumber = registry.CurrentMajorVersionNumber;
    values.CurrentMinorVersionNumber = registry.CurrentMinorVersionNumber;
    values.CurrentVersion = wide(registry.CurrentVersion);
    values.CurrentBuild = wide(registry.CurrentBuild);
    values.CurrentBuildNumber = wide(registry.CurrentBuildNumber);
    return winver::ApplyRegistry(version, values);
}

QString TWindowsInfoProvider::WindowsName(const TOSVersion &version)
{
    return QString::fromLatin1(winver::WindowsName(version));
}

QString TWindowsInfoProvider::NameThatFits(const QString &name, int capacity)
{
    // The capacity includes the terminating null. With capacity 16, a 15-character name is
    // returned, while a 16-character or empty name gives "Desconhecido".
    if (name.isEmpty() || name.size() >= capacity)
        return QStringLiteral("Desconhecido");
    return name;
}

QString TWindowsInfoProvider::OsReleaseName(const QByteArray &osRelease)
{
    QString pretty;
    QString name;
    // A key that repeats keeps its last value. 12 and 5 are the lengths of the key prefixes.
    for (const QByteArray &raw : osRelease.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("PRETTY_NAME="))
            pretty = Unquote(line.mid(12));
        else if (line.startsWith("NAME="))
            name = Unquote(line.mid(5));
    }
    // PRETTY_NAME wins wherever it appears, and NAME is used only when PRETTY_NAME is empty or
    // absent.
    return pretty.isEmpty() ? name : pretty;
}
