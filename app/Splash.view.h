#pragma once

#include "platform/Form.h"

// The splash window shown while the speed reading is taken.
class TFormSplash : public TForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application object")
public:
    TFormSplash();
};

extern TFormSplash *FormSplash;
