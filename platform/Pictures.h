#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <future>
#include <mutex>
#include <map>
#include <memory>

class QThread;

// Large pictures, decoded on a thread of their own from the moment the
// provider is made, in the order given: a window asks for one
// ("image://pictures/<file>") and waits only for what is not decoded yet.
// Pictures held back for later wait until DecodeLater() or until one of them
// is asked for, so that they do not take a core from the first window.
// A picture asked for without a source size is served whole, exactly as the
// file reads. One asked for at a source size is served as an image item with
// a fill mode that keeps proportions (fit or crop) reads its file at that
// size: scaled, proportions kept, to cover the size, and the item fits it.
// A picture drawn stretched is served at the size asked, each side no larger
// than the file's, so the item draws it as decoded.
class TPictureProvider : public QQuickImageProvider
{
public:
    static constexpr const char *Id = "pictures";

    enum class TFill { Proportional, Stretched };

    // A picture to decode ahead: whole, or at the source size it will be
    // asked for, and how its image item fills itself with it.
    struct TPicture
    {
        TPicture(const QString &file, QSize sourceSize = {}, TFill fill = TFill::Proportional)
            : File(file), SourceSize(sourceSize), Fill(fill)
        {
        }
        QString File;
        QSize SourceSize;
        TFill Fill;
    };

    // folder: where the files are (a resource folder); files: the ones to
    // decode, those needed first first; later: the ones held back.
    TPictureProvider(const QString &folder, const QList<TPicture> &files, const QList<TPicture> &later = {});
    ~TPictureProvider() override;
    // The program's own: the splash's background and logo now, the home
    // page's picture later. For the engine to own.
    static TPictureProvider *ProgramPictures();
    // The source size the splash asks its logo at, on a screen of that
    // pixel ratio.
    static QSize SplashLogoSize(qreal devicePixelRatio);
    // The size, in the screen's pixels, the home page asks its picture at in
    // the main window as it opens, on a screen of that pixel ratio.
    static QSize HomePictureSize(qreal devicePixelRatio);
    // The size an image item with a proportional fill mode decodes a picture
    // of size original at for a source size; invalid: whole.
    static QSize DecodeSize(QSize original, QSize sourceSize, TFill fill = TFill::Proportional);

    // Lets the held-back pictures be decoded; any thread, any number of times.
    void DecodeLater();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    QString FFolder;
    QMutex FLock;
    struct TAhead
    {
        QSize SourceSize;
        std::shared_future<QImage> Decoded;
    };
    std::map<QString, TAhead> FDecoded;
    QStringList FLater;
    QStringList FStretched;
    std::promise<void> FGoOn;
    std::once_flag FGoOnOnce;
    std::atomic<bool> FStopping{false};
    std::unique_ptr<QThread> FDecoder;
};
