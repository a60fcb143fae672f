#pragma once

#include <QString>
#include <QStringList>

// The program's text uses four families by name. Where the machine lacks one,
// a bundled open-licence look-alike is loaded from the module resources and
// registered as its substitute, so QML keeps writing font.family: "URW DIN".
namespace Fonts {

struct BundledFamily {
    QString wanted;      // family the look is designed with
    QString substitute;  // bundled look-alike
    QStringList files;   // file names under FontResourceDir()
};

// ":/qt/qml/Quillmar/assets/fonts"
QString FontResourceDir();

// The table of wanted families and their bundled look-alikes.
const QList<BundledFamily> &BundledFamilies();

// Loads the look-alikes of the families missing on this machine and maps
// each missing family to its look-alike. Needs a QGuiApplication; safe to
// call more than once.
void LoadBundledFonts();

// Text is smoothed in greyscale, never with coloured sub-pixel fringes: every
// font made afterwards (QML's included) inherits this from the application
// font. Needs a QGuiApplication.
void SmoothTextInGreyscale();

}  // namespace Fonts

using Fonts::LoadBundledFonts;
using Fonts::SmoothTextInGreyscale;
