#pragma once

#include "platform/Form.h"

// The hidden window that takes the speed reading at start-up.
class TFormBrowser : public TForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application object")
public:
    TFormBrowser();
    ~TFormBrowser() override;

    void FormCreate() override;
    bool FormCloseQuery() override;
};

extern TFormBrowser *FormBrowser;
