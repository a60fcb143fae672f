#include "platform/Pictures.h"

#include <QDir>
#include <QImageReader>
#include <QMutexLocker>
#include <QThread>

#include <memory>
#include <vector>

namespace {
QImage Decode(const QString &path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    // The form it is drawn in, made here rather than on the UI thread.
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}
} // namespace

TPictureProvider::TPictureProvider(const QString &folder, const QStringList &files, const QStringList &later)
    : QQuickImageProvider(QQmlImageProviderBase::Image), FFolder(folder), FLater(later)
{
    using Promises = std::vector<std::pair<QString, std::promise<QImage>>>;
    auto now = std::make_shared<Promises>();
    auto held = std::make_shared<Promises>();
    for (const auto &[list, promises] : {std::pair{&files, now}, std::pair{&later, held}}) {
        for (const QString &file : *list) {
            promises->emplace_back(file, std::promise<QImage>());
            FDecoded.emplace(file, promises->back().second.get_future().share());
        }
    }
    FDecoder.reset(QThread::create([this, folder, now, held, goOn = FGoOn.get_future()] {
        for (auto &[file, promise] : *now)
            promise.set_value(Decode(QDir(folder).filePath(file)));
        if (held->empty())
            return;
        goOn.wait();
        // Going away before anything asked for them: nothing waits on them.
        for (auto &[file, promise] : *held)
            promise.set_value(FStopping ? QImage() : Decode(QDir(folder).filePath(file)));
    }));
    // Not below the UI thread: a window that needs a picture waits for it.
    FDecoder->start();
}

TPictureProvider *TPictureProvider::ProgramPictures()
{
    return new TPictureProvider(QStringLiteral(":/qt/qml/Quillmar/assets/pictures"),
                                {QStringLiteral("splash_background.png")}, {QStringLiteral("home_promo.png")});
}

TPictureProvider::~TPictureProvider()
{
    FStopping = true;
    DecodeLater();
    FDecoder->wait();
}

void TPictureProvider::DecodeLater()
{
    std::call_once(FGoOnOnce, [this] { FGoOn.set_value(); });
}

QImage TPictureProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    if (requestedSize.isValid())
        qWarning("Picture %s is served whole; read it from its file to decode it at a size", qPrintable(id));
    // Each decoded picture is handed over once: the image item's cache keeps
    // it from then on, and a later request reads the file again.
    if (FLater.contains(id))
        DecodeLater();
    std::shared_future<QImage> decoded;
    {
        QMutexLocker lock(&FLock);
        if (const auto found = FDecoded.find(id); found != FDecoded.end()) {
            decoded = found->second;
            FDecoded.erase(found);
        }
    }
    const QImage image = decoded.valid() ? decoded.get() : Decode(QDir(FFolder).filePath(id));
    if (size)
        *size = image.size();
    return image;
}
