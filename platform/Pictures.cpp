#include "platform/Pictures.h"

#include <QDir>
#include <QImageReader>

#include <memory>
#include <vector>

namespace {
QImage Decode(const QString &path)
{
    QImageReader reader(path);
    return reader.read();
}
} // namespace

TPictureProvider::TPictureProvider(const QString &folder, const QStringList &files)
    : QQuickImageProvider(QQmlImageProviderBase::Image), FFolder(folder)
{
    auto promises = std::make_shared<std::vector<std::pair<QString, std::promise<QImage>>>>();
    for (const QString &file : files) {
        promises->emplace_back(file, std::promise<QImage>());
        FDecoded.emplace(file, promises->back().second.get_future().share());
    }
    FDecoder = std::thread([folder, promises] {
        for (auto &[file, promise] : *promises)
            promise.set_value(Decode(QDir(folder).filePath(file)));
    });
}

TPictureProvider *TPictureProvider::ProgramPictures()
{
    return new TPictureProvider(QStringLiteral(":/qt/qml/Quillmar/assets/pictures"),
                                {QStringLiteral("splash_background.png"), QStringLiteral("home_promo.png")});
}

TPictureProvider::~TPictureProvider()
{
    FDecoder.join();
}

QImage TPictureProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    if (requestedSize.isValid())
        qWarning("Picture %s is served whole; read it from its file to decode it at a size", qPrintable(id));
    const auto found = FDecoded.find(id);
    const QImage image = found != FDecoded.end() ? found->second.get() : Decode(QDir(FFolder).filePath(id));
    if (size)
        *size = image.size();
    return image;
}
