#pragma once

#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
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
// Pictures are served whole, exactly as the file reads; a picture meant to be
// decoded at its drawn size (a source size) is read from its file instead,
// whose reader scales while it decodes.
class TPictureProvider : public QQuickImageProvider
{
public:
    static constexpr const char *Id = "pictures";

    // folder: where the files are (a resource folder); files: the ones to
    // decode, those needed first first; later: the ones held back.
    TPictureProvider(const QString &folder, const QStringList &files, const QStringList &later = {});
    ~TPictureProvider() override;
    // The program's own: the splash's background now, the home page's
    // picture later. For the engine to own.
    static TPictureProvider *ProgramPictures();

    // Lets the held-back pictures be decoded; any thread, any number of times.
    void DecodeLater();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    QString FFolder;
    QMutex FLock;
    std::map<QString, std::shared_future<QImage>> FDecoded;
    QStringList FLater;
    std::promise<void> FGoOn;
    std::once_flag FGoOnOnce;
    std::atomic<bool> FStopping{false};
    std::unique_ptr<QThread> FDecoder;
};
