#pragma once

#include "platform/WindowsVersion.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The machine's identity for the network page's header. Class-level only.
class TWindowsInfoProvider
{
public:
    TWindowsInfoProvider() = delete;

    // The computer name, or "Desconhecido".
    static QString GetComputerName();
    // The logged-on user's name, or "Desconhecido".
    static QString GetUserName();
    // The operating system's name, worked out once per run; always a text.
    static QString GetWindowsVersion();

    // What the system's version query reports.
    using TOSVersion = winver::TOSVersion;

    // The values of "SOFTWARE\Microsoft\Windows NT\CurrentVersion" that refine
    // the version above 6.1 (absent values stay empty).
    struct TRegistryVersion
    {
        std::optional<quint32> CurrentMajorVersionNumber;
        std::optional<quint32> CurrentMinorVersionNumber;
        std::optional<QString> CurrentVersion;
        std::optional<QString> CurrentBuild;
        std::optional<QString> CurrentBuildNumber;
    };

    // Refines `version` from the registry values (used when the query
    // reports a version above 6.1).
    static TOSVersion ApplyRegistry(TOSVersion version, const TRegistryVersion &registry);
    // The product name for a version ("Windows 10", "Windows Server 2019"...).
    static QString WindowsName(const TOSVersion &version);

    // A name read into a buffer of `capacity` characters, terminating null
    // included: a name that does not fit is not a name.
    static QString NameThatFits(const QString &name, int capacity);
    // PRETTY_NAME (else NAME) of an os-release file; empty when neither.
    static QString OsReleaseName(const QByteArray &osRelease);

    static constexpr int ComputerNameCapacity = 16;
    static constexpr int UserNameCapacity = 256;

private:
    static QString ComputeVersion();
};
