#include "app/Forms.h"

#include "config/Main.Settings.h"
#include "platform/Application.h"
#include "platform/Drawing.h"
#include "platform/Form.h"
#include "platform/FreeMemory.h"
#include "platform/SingleInstance.h"
#include "platform/Translations.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Splash.view.h"
#include "views/Widgets.View.h"

#include <QApplication>
#include <QThreadPool>

namespace {

// The launcher's name (packaging/linux/<id>.desktop), the socket's too.
constexpr const char *AppId = "com.varnhold.Quillmar";
constexpr int IdleThreadExpiryMs = 1000;

// Brings the program's main window to the front, out of the task bar if it
// was minimised; its show handler does not run again.
void RaiseMainForm(TApplication &app)
{
    TForm *form = app.MainForm();
    QQuickWindow *window = form ? form->Window() : nullptr;
    if (!window)
        return;
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace

void RegisterForms(TApplication &app)
{
    app.CreateForm(FormSplash);
    app.CreateForm(FormBrowser);
    app.CreateForm(FormMain);
    app.CreateForm(FormWidgets);
}

int StartProgram(int argc, char *argv[], const std::function<int(TApplication &app)> &run)
{
    KeepFreedMemoryShort();
    TGlobalCEFApp::SetProcessArguments(argc, argv);
    CreateGlobalCEFApp();
    int exitCode = 1;
    if (GlobalCEFApp->StartMainProcess()) {
        Drawing::UseSoftwareDrawing();
        QApplication toolkit(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quillmar"));
        // Qt spreads the scaling and conversion of large pictures over its
        // pool, a thread per core; idle, each keeps its stack and heap for
        // 30 s. The start decodes its pictures once, so they go after 1 s.
        QThreadPool::globalInstance()->setExpiryTimeout(IdleThreadExpiryMs);
        // Wayland and the desktops match the windows to the launcher by it.
        QGuiApplication::setDesktopFileName(QLatin1String(AppId));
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

int RunOnce(TApplication &app)
{
    TSingleInstance instance{QLatin1String(AppId)};
    if (instance.HandOverToRunning([&app] { RaiseMainForm(app); }))
        return 0;
    return app.Run();
}
