#pragma once

#include "platform/Form.h"
#include "speedtest/SpeedTest.h"

// The splash window shown while the speed reading is taken; it names the
// windows of the hand-over that ends it.
class TFormSplash : public TForm, public IHandOverWindows
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application object")
public:
    TFormSplash();
    ~TFormSplash() override;

    TForm *MeasurementWindow() override;
    TForm *WorkingWindow() override;
    TForm *SplashWindow() override;

protected:
    // A picture, a band and a strip: shown before the fonts are loaded.
    bool DrawsText() const override { return false; }
};

extern TFormSplash *FormSplash;
