#pragma once

#include "platform/Form.h"

// Never shown itself: holds the elevated-command overlay that is moved into
// the main window.
class TFormWidgets : public TForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application object")
public:
    TFormWidgets();
    ~TFormWidgets() override;
};

extern TFormWidgets *FormWidgets;
