/*
 * Loads an SVG from a file or resource into a Qt Svg renderer and paints it, scaled and placed by
 * the wrap mode, into the item on each paint. Setting the source before the component is complete
 * only stores it; componentComplete does the first load, after the QML context exists to resolve
 * relative URLs. Each load first drops the old renderer and size, so a failed load leaves the item
 * empty and invalid. IconRect and RenderIcon are static and take no item state, so paint and any
 * other caller share the same placement and tinting.
 */
#include "platform/SvgIcon.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QQmlContext>
#include <QQmlFile>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <cmath>

Q_LOGGING_CATEGORY(lcSvgIcon, "quillmar.svgicon")

SvgIcon::SvgIcon(QQuickItem *parent) : ClickableItem(parent)
{
}

SvgIcon::~SvgIcon() = default;

void SvgIcon::setSource(const QUrl &source)
{
    // An equal URL returns at once, so rebinding the same source neither reloads the file nor
    // emits.
    if (m_source == source)
        return;
    m_source = source;
    // Before completion the load waits for componentComplete, so a source set during creation is
    // loaded once.
    if (isComponentComplete())
        load();
    emit sourceChanged();
}

void SvgIcon::setOverrideColor(const QColor &color)
{
    if (m_overrideColor == color)
        return;
    m_overrideColor = color;
    update();
    emit overrideColorChanged();
}

void SvgIcon::setWrapMode(WrapMode mode)
{
    if (m_wrapMode == mode)
        return;
    m_wrapMode = mode;
    update();
    emit wrapModeChanged();
}

bool SvgIcon::isValid() const { return m_renderer && m_renderer->isValid(); }

void SvgIcon::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void SvgIcon::load()
{
    const QSize oldSize = m_iconSize;
    m_renderer.reset();
    m_iconSize = QSize();
    if (!m_source.isEmpty()) {
        const QQmlContext *context = qmlContext(this);
        // A relative URL resolves against the QML file that declared the item; with no context it
        // is used as given.
        const QUrl url = context ? context->resolvedUrl(m_source) : m_source;
        // Only files and resources: icons are never fetched.
        QFile file(QQmlFile::urlToLocalFileOrQrc(url));
        // urlToLocalFileOrQrc gives an empty name for any URL that is neither a local file nor a
        // resource, and that case takes this branch.
        if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
            qCWarning(lcSvgIcon) << "cannot open" << url;
        } else {
            auto renderer = std::make_unique<QSvgRenderer>(file.readAll());
            if (renderer->isValid()) {
                m_iconSize = renderer->defaultSize();
                m_renderer = std::move(renderer);
            } else {
                qCWarning(lcSvgIcon) << "not a valid SVG:" << url;
            }
        }
    }
    // The implicit size follows the SVG's declared size, or becomes 0 x 0 when nothing loaded.
    setImplicitSize(m_iconSize.width(), m_iconSize.height());
    update();
    // The signal also notifies valid, so it fires whenever a load leaves no usable size, even if
    // the size was already empty.
    if (oldSize != m_iconSize || !m_iconSize.isValid())
        emit iconSizeChanged();
}

QRectF SvgIcon::IconRect(const QSizeF &iconSize, const QSizeF &itemSize, WrapMode mode)
{
    switch (mode) {
    case Stretch:
        return QRectF(QPointF(0, 0), itemSize);
    case Fit: {
        // Fit example: a 24 x 24 icon in a 48 x 32 item scales to 32 x 32 and sits at (8, 0).
        const QSizeF fitted = iconSize.scaled(itemSize, Qt::KeepAspectRatio);
        return QRectF(QPointF((itemSize.width() - fitted.width()) / 2, (itemSize.height() - fitted.height()) / 2),
                      fitted);
    }
    case OriginalCenter:
        break;
    }
    // Whole units keep thin strokes on the pixel grid.
    return QRectF(QPointF(std::floor((itemSize.width() - iconSize.width()) / 2),
                          std::floor((itemSize.height() - iconSize.height()) / 2)),
                  iconSize);
}

QImage SvgIcon::RenderIcon(QSvgRenderer &renderer, const QSizeF &itemSize, WrapMode mode, const QColor &override,
                           qreal dpr)
{
    // Device pixels, rounded: an item of 20.5 x 10 at ratio 2 gives a 41 x 20 image.
    const QSize pixels(qRound(itemSize.width() * dpr), qRound(itemSize.height() * dpr));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty size or unusable renderer still returns a transparent image of the computed size.
    if (pixels.isEmpty() || !renderer.isValid())
        return image;
    // With the ratio set, the painter works in item units, so IconRect's rectangle needs no
    // scaling.
    image.setDevicePixelRatio(dpr);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // IconRect already chose the proportions; ignoring the aspect ratio makes the SVG fill that
    // rectangle exactly.
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    renderer.render(&painter, IconRect(renderer.defaultSize(), itemSize, mode));
    if (override.isValid()) {
        // Keep the coverage, replace the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), itemSize), override);
    }
    return image;
}

void SvgIcon::paint(QPainter *painter)
{
    if (!isValid() || width() <= 0 || height() <= 0)
        return;
    // Without a window the image is drawn at ratio 1.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage image = RenderIcon(*m_renderer, size(), m_wrapMode, m_overrideColor, dpr);
    painter->drawImage(QPointF(0, 0), image);
}

