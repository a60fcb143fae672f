#include "app/Forms.h"

#include "config/Main.Settings.h"
#include "platform/Application.h"
#include "platform/Drawing.h"
#include "platform/Translations.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Splash.view.h"
#include "views/Widgets.View.h"

#include <QApplication>

void RegisterForms(TApplication &app)
{
    app.CreateForm(FormSplash);
    app.CreateForm(FormBrowser);
    app.CreateForm(FormMain);
    app.CreateForm(FormWidgets);
}

int StartProgram(int argc, char *argv[], const std::function<int(TApplication &app)> &run)
{
    TGlobalCEFApp::SetProcessArguments(argc, argv);
    CreateGlobalCEFApp();
    int exitCode = 1;
    if (GlobalCEFApp->StartMainProcess()) {
        Drawing::UseSoftwareDrawing();
        QApplication toolkit(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quillmar"));
        Translations::LoadQtPortuguese();
        {
            TApplication app;
            RegisterForms(app);
            exitCode = run(app);
        }
    } else {
        exitCode = GlobalCEFApp->RanSubProcess() ? GlobalCEFApp->SubProcessExitCode() : 1;
    }
    DestroyGlobalCEFApp();
    return exitCode;
}
