#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include "platform/ClickableItem.h"
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace rlottie {
class Animation;
}

// A Lottie animation played with rlottie at the file's own frame rate.
// While the item or its window is hidden it neither ticks nor draws: playback
// pauses and carries on from the same point when shown again.
class LottieItem : public ClickableItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool loop READ loop WRITE setLoop NOTIFY loopChanged)
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY loaded)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY loaded)
    Q_PROPERTY(qreal frameRate READ frameRate NOTIFY loaded)
    Q_PROPERTY(qreal duration READ duration NOTIFY loaded)
    Q_PROPERTY(QSize sourceSize READ sourceSize NOTIFY loaded)
    Q_PROPERTY(int currentFrame READ currentFrame NOTIFY progressChanged)

public:
    enum FillMode {
        Fit,      // proportions kept, centred
        Stretch,  // fills the item
    };
    Q_ENUM(FillMode)

    explicit LottieItem(QQuickItem *parent = nullptr);
    ~LottieItem() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    bool loop() const { return m_loop; }
    void setLoop(bool loop);
    qreal progress() const;
    void setProgress(qreal progress);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);

    bool isValid() const { return m_animation != nullptr; }
    int frameCount() const { return m_frameCount; }
    qreal frameRate() const { return m_frameRate; }
    qreal duration() const { return m_frameRate > 0 ? m_frameCount / m_frameRate : 0; }
    QSize sourceSize() const { return m_sourceSize; }
    int currentFrame() const { return FrameAt(progress(), m_frameCount); }
    // True while playback time is advancing (running, shown, in a shown window).
    bool isTicking() const { return m_ticking; }

    // Frame shown at a progress of 0..1 for an animation of frameCount frames.
    static int FrameAt(qreal progress, int frameCount);
    // Where the animation is drawn inside an item of itemSize.
    static QRectF ContentRect(const QSizeF &sourceSize, const QSizeF &itemSize, FillMode mode);
    // One frame rendered into an image of exactly pixelSize.
    QImage renderFrame(int frame, const QSize &pixelSize) const;
    QRectF contentRect() const { return ContentRect(m_sourceSize, size(), m_fillMode); }

    void paint(QPainter *painter) override;

public slots:
    // Plays from the beginning.
    void Start();
    // Stops where it is; the current frame stays shown.
    void Stop();

signals:
    void sourceChanged();
    void runningChanged();
    void loopChanged();
    void progressChanged();
    void fillModeChanged();
    void loaded();
    // A non-looping animation reached its end.
    void finished();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void load();
    void onTick();
    void updateTicking();
    // Folds the running clock into m_baseProgress and stops ticking.
    void pauseClock();
    void watchWindow(QQuickWindow *window);
    qreal rawProgress() const;
    void showProgress();

    QUrl m_source;
    bool m_running = false;
    bool m_loop = true;
    FillMode m_fillMode = Fit;

    std::unique_ptr<rlottie::Animation> m_animation;
    int m_frameCount = 0;
    qreal m_frameRate = 0;
    QSize m_sourceSize;

    // Playback position: m_baseProgress, plus the time on m_clock while ticking.
    qreal m_baseProgress = 0;
    QElapsedTimer m_clock;
    QTimer m_tick;
    bool m_ticking = false;
    int m_shownFrame = -1;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowConnection;

    mutable QImage m_cache;
    mutable int m_cacheFrame = -1;
};
