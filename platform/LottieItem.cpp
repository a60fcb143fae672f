/*
 * Plays a Lottie animation by mapping time onto frames. load() reads the file through rlottie and
 * resets the decoded state; the position is m_baseProgress plus the time on m_clock while
 * m_ticking. onTick advances it with a single-shot timer armed for the next frame boundary, and
 * showProgress asks for a repaint only when the frame index changes. updateTicking decides whether
 * the clock runs from running, validity and the visibility of item and window, and is re-checked
 * on scene, visibility and window changes. pauseClock folds elapsed time back into the base, so a
 * paused animation resumes where it stopped.
 */
#include "platform/LottieItem.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QQmlContext>
#include <QQmlFile>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <rlottie.h>

Q_LOGGING_CATEGORY(lcLottie, "quillmar.lottie")

LottieItem::LottieItem(QQuickItem *parent) : ClickableItem(parent)
{
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &LottieItem::onTick);
}

LottieItem::~LottieItem() = default;

// Example: progress 0.5 with 30 frames gives floor(15) = 15; progress 1 gives 30, which is capped
// to frame 29, the last.
int LottieItem::FrameAt(qreal progress, int frameCount)
{
    if (frameCount <= 0)
        return 0;
    const int frame = int(std::floor(std::clamp<qreal>(progress, 0, 1) * frameCount));
    return std::min(frame, frameCount - 1);
}

// Example: a 200x100 source in a 100x100 item under Fit scales to 100x50 and is offset by (0, 25);
// an empty source size falls back to the whole item.
QRectF LottieItem::ContentRect(const QSizeF &sourceSize, const QSizeF &itemSize, FillMode mode)
{
    if (mode == Stretch || sourceSize.isEmpty())
        return QRectF(QPointF(0, 0), itemSize);
    const QSizeF fitted = sourceSize.scaled(itemSize, Qt::KeepAspectRatio);
    return QRectF(QPointF((itemSize.width() - fitted.width()) / 2, (itemSize.height() - fitted.height()) / 2),
                  fitted);
}

void LottieItem::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    // Before componentComplete the load waits for the QML context that resolves relative URLs;
    // componentComplete then loads once.
    if (isComponentComplete())
        load();
    emit sourceChanged();
}

void LottieItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void LottieItem::load()
{
    // Everything decoded is reset first, so a failed load leaves an invalid item with no old
    // frames, size or cached image.
    pauseClock();
    m_animation.reset();
    m_frameCount = 0;
    m_frameRate = 0;
    m_sourceSize = QSize();
    m_cache = QImage();
    m_cacheFrame = -1;
    if (!m_source.isEmpty()) {
        const QQmlContext *context = qmlContext(this);
        const QUrl url = context ? context->resolvedUrl(m_source) : m_source;
        // Only files and resources: animations are never fetched.
        QFile file(QQmlFile::urlToLocalFileOrQrc(url));
        if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
            qCWarning(lcLottie) << "cannot open" << url;
        } else {
            const QByteArray json = file.readAll();
            auto animation = rlottie::Animation::loadFromData(json.toStdString(), url.toString().toStdString());
            size_t w = 0, h = 0;
            if (animation)
                animation->size(w, h);
            // Files with no frames, no frame rate or no size are rejected: onTick divides by the
            // frame rate and paint clamps to frameCount - 1.
            if (!animation || animation->totalFrame() == 0 || animation->frameRate() <= 0 || w == 0 || h == 0) {
                qCWarning(lcLottie) << "not a playable Lottie file:" << url;
            } else {
                m_frameCount = int(animation->totalFrame());
                m_frameRate = animation->frameRate();
                m_sourceSize = QSize(int(w), int(h));
                m_animation = std::move(animation);
            }
        }
    }
    // m_running and m_baseProgress survive the reload, so showProgress and updateTicking carry on
    // with the new file from the same progress.
    setImplicitSize(m_sourceSize.width(), m_sourceSize.height());
    emit loaded();
    showProgress();
    updateTicking();
}

// Unwrapped position, which may pass 1 while ticking. Example: base 0.2, 1.5 s elapsed, duration 2
// s gives 0.95.
qreal LottieItem::rawProgress() const
{
    const qreal span = duration();
    if (!m_ticking || span <= 0)
        return m_baseProgress;
    return m_baseProgress + m_clock.nsecsElapsed() / 1e9 / span;
}

qreal LottieItem::progress() const
{
    const qreal raw = rawProgress();
    if (raw < 1)
        return raw;
    // When looping, 1.25 reads as 0.25; otherwise it stays at 1 until onTick stops the clock.
    return m_loop ? std::fmod(raw, 1.0) : 1.0;
}

void LottieItem::setProgress(qreal progress)
{
    progress = std::clamp<qreal>(progress, 0, 1);
    m_baseProgress = progress;
    // Restarting the clock makes the new value the base, dropping time elapsed since the last
    // fold.
    if (m_ticking)
        m_clock.restart();
    showProgress();
    emit progressChanged();
    // onTick re-arms the timer from the new position, so the next frame boundary is computed
    // afresh.
    if (m_ticking)
        onTick();
}

void LottieItem::setRunning(bool running)
{
    if (running == m_running)
        return;
    if (running)
        Start();
    else
        Stop();
}

void LottieItem::Start()
{
    // Start always rewinds to 0, even when already running; updateTicking then starts the clock
    // only if the item can tick.
    pauseClock();
    m_baseProgress = 0;
    const bool changed = !m_running;
    m_running = true;
    showProgress();
    emit progressChanged();
    if (changed)
        emit runningChanged();
    updateTicking();
}

void LottieItem::Stop()
{
    // The clock is paused even when not running; the folded m_baseProgress keeps the current frame
    // shown.
    pauseClock();
    if (!m_running)
        return;
    m_running = false;
    showProgress();
    emit runningChanged();
}

void LottieItem::setLoop(bool loop)
{
    if (m_loop == loop)
        return;
    m_loop = loop;
    emit loopChanged();
}

void LottieItem::setFillMode(FillMode mode)
{
    if (m_fillMode == mode)
        return;
    m_fillMode = mode;
    update();
    emit fillModeChanged();
}

void LottieItem::showProgress()
{
    const int frame = FrameAt(progress(), m_frameCount);
    if (frame != m_shownFrame) {
        m_shownFrame = frame;
        update();
    }
}

void LottieItem::onTick()
{
    const qreal raw = rawProgress();
    // At or past the end a non-looping animation freezes at 1 and reports finished; a looping one
    // keeps the fraction past the end as its new base.
    if (raw >= 1) {
        if (!m_loop) {
            pauseClock();
            m_baseProgress = 1;
            m_running = false;
            showProgress();
            emit progressChanged();
            emit runningChanged();
            emit finished();
            return;
        }
        m_baseProgress = std::fmod(raw, 1.0);
        m_clock.restart();
    }
    const int before = m_shownFrame;
    showProgress();
    if (m_shownFrame != before)
        emit progressChanged();
    // Wake up at the next frame boundary.
    const qreal span = duration();
    const qreal now = rawProgress() * span;
    // Example: 30 fps at now = 0.51 s gives floor(15.3) + 1 = 16, next 0.5333 s, a 24 ms wait. The
    // 1e-9 lifts a product that rounding leaves just below a whole frame, and the minimum of 1 ms
    // keeps the wait positive.
    const qreal next = (std::floor(now * m_frameRate + 1e-9) + 1) / m_frameRate;
    m_tick.start(std::max(1, int(std::ceil((next - now) * 1000))));
}

void LottieItem::updateTicking()
{
    // A hidden or minimized window, an invisible item or a missing animation all stop the clock.
    const bool windowShown =
        m_window && m_window->isVisible() && m_window->visibility() != QWindow::Minimized;
    const bool shouldTick = m_running && m_animation && isVisible() && windowShown;
    if (shouldTick == m_ticking)
        return;
    if (shouldTick) {
        m_ticking = true;
        m_clock.start();
        // A 0 ms shot runs onTick from the event loop rather than inside the caller.
        m_tick.start(0);  // computes the frame and arms the next tick
    } else {
        pauseClock();
    }
}

void LottieItem::pauseClock()
{
    if (!m_ticking)
        return;
    // Folded before clearing m_ticking, since progress() reads the clock only while ticking; the
    // value is already wrapped or capped.
    m_baseProgress = progress();
    m_ticking = false;
    m_tick.stop();
    m_clock.invalidate();
}

void LottieItem::watchWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // Only one window's visibility is followed; the old connection is dropped first.
    disconnect(m_windowConnection);
    m_window = window;
    if (window)
        m_windowConnection =
            connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility) { updateTicking(); });
}

void LottieItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    ClickableItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // Moving to another window, or to none, switches which window's visibility is watched.
        watchWindow(value.window);
        updateTicking();
    } else if (change == ItemVisibleHasChanged) {
        updateTicking();
    }
}

QImage LottieItem::renderFrame(int frame, const QSize &pixelSize) const
{
    // Cleared first, so an invalid animation or an empty size yields a transparent image.
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!m_animation || pixelSize.isEmpty())
        return image;
    // rlottie draws premultiplied BGRA words, which is this format in memory.
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), size_t(pixelSize.width()),
                             size_t(pixelSize.height()), size_t(image.bytesPerLine()));
    // The last argument turns off aspect keeping: the image is already sized to the content rect.
    m_animation->renderSync(size_t(std::clamp(frame, 0, m_frameCount - 1)), surface, false);
    return image;
}

void LottieItem::paint(QPainter *painter)
{
    if (!m_animation)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QRectF target = contentRect();
    // Rendered in device pixels for sharpness; the image's device pixel ratio makes drawImage
    // place it at its logical size.
    const QSize pixels(qRound(target.width() * dpr), qRound(target.height() * dpr));
    if (pixels.isEmpty())
        return;
    const int frame = std::clamp(m_shownFrame, 0, m_frameCount - 1);
    // Renders only on a new frame or size; repaints for any other reason reuse the cache.
    if (m_cacheFrame != frame || m_cache.size() != pixels) {
        m_cache = renderFrame(frame, pixels);
        m_cache.setDevicePixelRatio(dpr);
        m_cacheFrame = frame;
    }
    painter->drawImage(target.topLeft(), m_cache);
}

