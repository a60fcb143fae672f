#include "platform/RunProcess.h"

#include <windows.h>

#include <memory>
#include <string>

void TRunProcess::PrepareStart(QProcess &process, const QString &commandLine)
{
    // QProcess wants a program name; process creation itself gets the whole
    // line unchanged and finds the program the way CreateProcess does.
    const QStringList parts = QProcess::splitCommand(commandLine);
    process.setProgram(parts.isEmpty() ? QString() : parts.first());
    process.setArguments({});
    auto line = std::make_shared<std::wstring>(commandLine.toStdWString());
    process.setCreateProcessArgumentsModifier([line](QProcess::CreateProcessArguments *args) {
        args->applicationName = nullptr;
        args->arguments = line->data();
        args->flags |= CREATE_NO_WINDOW;
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_HIDE;
    });
}

TLineAssembler TRunProcess::MakeAssembler()
{
    // Console programs write to a pipe in the console's OEM code page.
    return TLineAssembler([](QByteArrayView bytes) {
        const UINT codePage = GetOEMCP();
        const int size = int(bytes.size());
        const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
        QString text(length, Qt::Uninitialized);
        MultiByteToWideChar(codePage, 0, bytes.data(), size,
                            reinterpret_cast<wchar_t *>(text.data()), length);
        return text;
    });
}
