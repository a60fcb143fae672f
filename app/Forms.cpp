#include "app/Forms.h"

#include "views/Splash.view.h"
#include "platform/Application.h"
#include "views/Brawser.View.h"
#include "views/Main.View.h"
#include "views/Widgets.View.h"

void RegisterForms(TApplication &app)
{
    app.CreateForm(FormSplash);
    app.CreateForm(FormBrowser);
    app.CreateForm(FormMain);
    app.CreateForm(FormWidgets);
}
