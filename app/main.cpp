#include "app/Main.Settings.h"
#include "app/Splash.view.h"
#include "platform/Application.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Widgets.View.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    TGlobalCEFApp::SetProcessArguments(argc, argv);
    CreateGlobalCEFApp();
    int exitCode = 1;
    if (GlobalCEFApp->StartMainProcess()) {
        QApplication toolkit(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quillmar"));
        {
            TApplication app;
            app.CreateForm(FormSplash);
            app.CreateForm(FormBrowser);
            app.CreateForm(FormMain);
            app.CreateForm(FormWidgets);
            exitCode = app.Run();
        }
    } else {
        exitCode = GlobalCEFApp->RanSubProcess() ? GlobalCEFApp->SubProcessExitCode() : 1;
    }
    DestroyGlobalCEFApp();
    return exitCode;
}
