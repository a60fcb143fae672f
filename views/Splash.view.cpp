/*
 * The splash registers itself as the speed test's hand-over object for its lifetime and answers
 * with the browser window, the main window and itself.
 */
#include "views/Splash.view.h"

#include "views/Brawser.View.h"
#include "views/Main.View.h"

TFormSplash *FormSplash = nullptr;

TFormSplash::TFormSplash() : TForm(QStringLiteral("views/FormSplash.qml"))
{
    TSpeedTest::FHandOver = this;
}

TFormSplash::~TFormSplash()
{
    // Cleared only while it still points here, so a registration made later by another object is
    // not undone.
    if (TSpeedTest::FHandOver == this)
        TSpeedTest::FHandOver = nullptr;
}

TForm *TFormSplash::MeasurementWindow()
{
    return FormBrowser;
}

TForm *TFormSplash::WorkingWindow()
{
    return FormMain;
}

TForm *TFormSplash::SplashWindow()
{
    return this;
}
