#include "views/Brawser.View.h"

#include "speedtest/SpeedTest.h"

TFormBrowser *FormBrowser = nullptr;

TFormBrowser::TFormBrowser() : TForm(QStringLiteral("views/FormBrowser.qml")) {}

TFormBrowser::~TFormBrowser() = default;

void TFormBrowser::FormCreate()
{
    // No measurement yet: hand over at once.
    TSpeedTest::CloseBrowser();
}

bool TFormBrowser::FormCloseQuery()
{
    Hide();
    return false;
}
