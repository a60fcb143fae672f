#include "app/CommandLine.h"
#include "app/Forms.h"
#include "config/Main.Settings.h"
#include "platform/Application.h"
#include "platform/Drawing.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // --help, --report and the link-quality test need no window.
    if (const std::optional<int> code = RunCommandLine(argc, argv))
        return *code;
    TGlobalCEFApp::SetProcessArguments(argc, argv);
    CreateGlobalCEFApp();
    int exitCode = 1;
    if (GlobalCEFApp->StartMainProcess()) {
        Drawing::UseSoftwareDrawing();
        QApplication toolkit(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quillmar"));
        {
            TApplication app;
            RegisterForms(app);
            exitCode = app.Run();
        }
    } else {
        exitCode = GlobalCEFApp->RanSubProcess() ? GlobalCEFApp->SubProcessExitCode() : 1;
    }
    DestroyGlobalCEFApp();
    return exitCode;
}
