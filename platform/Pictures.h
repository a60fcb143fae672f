#pragma once

#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QString>
#include <QStringList>

#include <future>
#include <map>
#include <memory>

class QThread;

// Large pictures, decoded on a thread of their own from the moment the
// provider is made, in the order given: a window asks for one
// ("image://pictures/<file>") and waits only for what is not decoded yet.
// Pictures are served whole, exactly as the file reads; a picture meant to be
// decoded at its drawn size (a source size) is read from its file instead,
// whose reader scales while it decodes.
class TPictureProvider : public QQuickImageProvider
{
public:
    static constexpr const char *Id = "pictures";

    // folder: where the files are (a resource folder); files: the ones to
    // decode, those needed first first.
    TPictureProvider(const QString &folder, const QStringList &files);
    ~TPictureProvider() override;
    // The program's own: the splash's background, then the home page's
    // picture. For the engine to own.
    static TPictureProvider *ProgramPictures();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    QString FFolder;
    QMutex FLock;
    std::map<QString, std::shared_future<QImage>> FDecoded;
    std::unique_ptr<QThread> FDecoder;
};
