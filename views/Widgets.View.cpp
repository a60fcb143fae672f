#include "views/Widgets.View.h"

TFormWidgets *FormWidgets = nullptr;

TFormWidgets::TFormWidgets() : TForm(QStringLiteral("views/FormWidgets.qml")) {}

TFormWidgets::~TFormWidgets() = default;
