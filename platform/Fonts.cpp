#include "platform/Fonts.h"

#include "platform/OwnEnvironment.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QResource>

Q_LOGGING_CATEGORY(lcFonts, "quillmar.fonts")

namespace Fonts {

QString FontResourceDir() { return QStringLiteral(":/qt/qml/Quillmar/assets/fonts"); }

const QList<BundledFamily> &BundledFamilies()
{
    static const QList<BundledFamily> table = {
        // A DIN-like grotesque for nearly all text.
        {QStringLiteral("URW DIN"), QStringLiteral("Barlow"),
         {QStringLiteral("Barlow-Regular.ttf"), QStringLiteral("Barlow-Medium.ttf"),
          QStringLiteral("Barlow-SemiBold.ttf"), QStringLiteral("Barlow-Bold.ttf")}},
        // A neutral UI sans for the speed unit and the discreet message.
        {QStringLiteral("SF Pro Text"), QStringLiteral("Inter"),
         {QStringLiteral("Inter-Light.ttf"), QStringLiteral("Inter-Regular.ttf")}},
        {QStringLiteral("Poppins"), QStringLiteral("Poppins"),
         {QStringLiteral("Poppins-Regular.ttf"), QStringLiteral("Poppins-Medium.ttf")}},
        // A wide humanist sans for the output panel.
        {QStringLiteral("MS Reference Sans Serif"), QStringLiteral("DejaVu Sans"),
         {QStringLiteral("DejaVuSans.ttf")}},
    };
    return table;
}

void SmoothTextInGreyscale()
{
    // Glyphs drawn by the scene graph's distance-field text (hardware
    // renderers) follow this setting rather than the font's; the user's
    // environment still wins.
    if (!qEnvironmentVariableIsSet("QSG_DISTANCEFIELD_ANTIALIASING"))
        OwnEnvironment::Set("QSG_DISTANCEFIELD_ANTIALIASING", "gray");
    QFont font = QGuiApplication::font();
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
    QGuiApplication::setFont(font);
}

namespace {

// A font stored uncompressed is read where it lies in the program's image,
// not copied to the heap: only the pages the text uses are ever loaded.
int AddFont(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
    return QFontDatabase::addApplicationFont(path);
}

}  // namespace

void LoadBundledFonts()
{
    for (const BundledFamily &entry : BundledFamilies()) {
        if (QFontDatabase::hasFamily(entry.wanted))
            continue;  // the real family is installed
        if (!QFontDatabase::hasFamily(entry.substitute)) {
            for (const QString &file : entry.files) {
                const QString path = FontResourceDir() + QLatin1Char('/') + file;
                if (AddFont(path) < 0)
                    qCWarning(lcFonts) << "cannot load bundled font" << path;
            }
        }
        if (entry.wanted != entry.substitute && !QFont::substitutes(entry.wanted).contains(entry.substitute))
            QFont::insertSubstitution(entry.wanted, entry.substitute);
    }
}

}  // namespace Fonts
