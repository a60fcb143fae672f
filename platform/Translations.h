#pragma once

// Qt's own texts (the file dialog's labels and buttons, the standard context
// menus) in Brazilian Portuguese, as the rest of the program speaks.
namespace Translations {

// Installs Qt's pt_BR catalogues on the running application, from Qt's
// translations folder (Debian: qt6-translations-l10n; Windows: the
// "translations" folder windeployqt puts beside the program). False when
// they are not there: Qt's texts then stay in English.
bool LoadQtPortuguese();

} // namespace Translations
