/*
 * Binds the splash form to app/FormSplash.qml and holds its global pointer.
 */
#include "app/Splash.view.h"

TFormSplash *FormSplash = nullptr;

TFormSplash::TFormSplash() : TForm(QStringLiteral("app/FormSplash.qml")) {}
