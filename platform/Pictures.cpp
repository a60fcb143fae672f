#include "platform/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QMutexLocker>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// A source size with neither side set asks for the picture whole.
bool AtASize(QSize sourceSize)
{
    return sourceSize.width() > 0 || sourceSize.height() > 0;
}

QSize Asked(QSize sourceSize)
{
    return AtASize(sourceSize) ? sourceSize : QSize();
}

QImage Decode(const QString &path, QSize sourceSize, TPictureProvider::TFill fill)
{
    QImageReader reader(path);
    if (const QSize at = TPictureProvider::DecodeSize(reader.size(), sourceSize, fill); at.isValid())
        reader.setScaledSize(at);
    QImage image = reader.read();
    // The form it is drawn in, made here rather than on the UI thread.
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}
} // namespace

TPictureProvider::TPictureProvider(const QString &folder, const QList<TPicture> &files, const QList<TPicture> &later)
    : QQuickImageProvider(QQmlImageProviderBase::Image), FFolder(folder)
{
    using Promises = std::vector<std::pair<TPicture, std::promise<QImage>>>;
    auto now = std::make_shared<Promises>();
    auto held = std::make_shared<Promises>();
    for (const TPicture &file : files)
        now->emplace_back(TPicture(file.File, Asked(file.SourceSize), file.Fill), std::promise<QImage>());
    for (const TPicture &file : later) {
        held->emplace_back(TPicture(file.File, Asked(file.SourceSize), file.Fill), std::promise<QImage>());
        FLater.append(file.File);
    }
    for (const auto &promises : {now, held}) {
        for (auto &[picture, promise] : *promises) {
            FDecoded.emplace(picture.File, TAhead{picture.SourceSize, promise.get_future().share()});
            if (picture.Fill == TFill::Stretched)
                FStretched.append(picture.File);
        }
    }
    FDecoder.reset(QThread::create([this, folder, now, held, goOn = FGoOn.get_future()] {
        for (auto &[picture, promise] : *now)
            promise.set_value(Decode(QDir(folder).filePath(picture.File), picture.SourceSize, picture.Fill));
        if (held->empty())
            return;
        goOn.wait();
        // Going away before anything asked for them: nothing waits on them.
        for (auto &[picture, promise] : *held) {
            promise.set_value(FStopping ? QImage()
                                        : Decode(QDir(folder).filePath(picture.File), picture.SourceSize, picture.Fill));
        }
    }));
    // Not below the UI thread: a window that needs a picture waits for it.
    FDecoder->start();
}

TPictureProvider *TPictureProvider::ProgramPictures()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return new TPictureProvider(QStringLiteral(":/qt/qml/Quillmar/assets/pictures"),
                                {TPicture(QStringLiteral("splash_background.png")),
                                 TPicture(QStringLiteral("logo.png"), SplashLogoSize(screen ? screen->devicePixelRatio() : 1.0))},
                                {TPicture(QStringLiteral("home_promo.png"), HomePictureSize(screen ? screen->devicePixelRatio() : 1.0),
                                          TFill::Stretched)});
}

QSize TPictureProvider::SplashLogoSize(qreal devicePixelRatio)
{
    // The splash's width, by the band's height less the strip's.
    return QSize(qRound(635 * devicePixelRatio), qRound((129 - 6) * devicePixelRatio));
}

QSize TPictureProvider::HomePictureSize(qreal devicePixelRatio)
{
    // The window (1024 x 690) less the side menu (221) and the margins each
    // side of the pages (1 + 1), and the picture's own left margin (10); less
    // the title bar (33) and the margins above and below the pages. No
    // message is docked below the pages then.
    return QSize(qRound((1024 - 221 - 2 - 10) * devicePixelRatio), qRound((690 - 33 - 2) * devicePixelRatio));
}

QSize TPictureProvider::DecodeSize(QSize original, QSize sourceSize, TFill fill)
{
    if (!AtASize(sourceSize) || original.isEmpty())
        return {};
    if (fill == TFill::Stretched) {
        // Never larger than the file: a larger window only stretches it.
        const QSize at(sourceSize.width() > 0 ? std::min(sourceSize.width(), original.width()) : original.width(),
                       sourceSize.height() > 0 ? std::min(sourceSize.height(), original.height()) : original.height());
        return at == original ? QSize() : at;
    }
    // The larger of the two scales: the picture covers the size, and the
    // item then fits it (or crops it) into its own.
    qreal ratio = 0;
    if (sourceSize.width() > 0)
        ratio = qreal(sourceSize.width()) / original.width();
    if (sourceSize.height() > 0)
        ratio = std::max(ratio, qreal(sourceSize.height()) / original.height());
    return QSize(qRound(original.width() * ratio), qRound(original.height() * ratio));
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
    // Each decoded picture is handed over once: the image item's cache keeps
    // it from then on, and a later request reads the file again. Decoded
    // ahead at another size than asked, it is dropped and read again.
    if (FLater.contains(id))
        DecodeLater();
    const QSize asked = Asked(requestedSize);
    std::shared_future<QImage> decoded;
    {
        QMutexLocker lock(&FLock);
        if (const auto found = FDecoded.find(id); found != FDecoded.end()) {
            if (found->second.SourceSize == asked)
                decoded = found->second.Decoded;
            FDecoded.erase(found);
        }
    }
    const QImage image = decoded.valid()
                             ? decoded.get()
                             : Decode(QDir(FFolder).filePath(id), asked,
                                      FStretched.contains(id) ? TFill::Stretched : TFill::Proportional);
    if (size)
        *size = image.size();
    return image;
}
