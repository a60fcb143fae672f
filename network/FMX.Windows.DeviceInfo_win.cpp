/*
 * Implements the Windows side by delegating to the win32 helpers. A missing name becomes
 * "Desconhecido", and the version query result is turned into a product name.
 */
#include "network/FMX.Windows.DeviceInfo.h"

#include "platform/win32/Win32.h"

QString TWindowsInfoProvider::GetComputerName()
{
    const auto name = win32::ComputerName();
    return name ? QString::fromStdWString(*name) : QStringLiteral("Desconhecido");
}

QString TWindowsInfoProvider::GetUserName()
{
    const auto name = win32::UserName();
    return name ? QString::fromStdWString(*name) : QStringLiteral("Desconhecido");
}

QString TWindowsInfoProvider::ComputeVersion()
{
    return QString::fromStdString(win32::WindowsName(win32::QueryVersion()));
}
