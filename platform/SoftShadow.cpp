/*
 * Draws a blurred, tinted rounded-rectangle shadow under a sibling source item. Each setter stores
 * its value, calls Follow where geometry depends on it, and emits changed, which schedules a
 * repaint. Follow keeps this item over the source's area, grown by the blur on every side and
 * moved by the offset. paint builds a template image through Render: a black rounded rectangle
 * whose alpha is blurred by three box passes and then tinted. The image is cached under a key of
 * size, corner, blur, color and pixel ratio, so only a change in one of these renders it again.
 */
#include "platform/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>
#include <vector>

namespace {

// One horizontal and one vertical running-average pass over the alpha channel.
void BoxBlurAlpha(QImage &image, int r)
{
    if (r < 1)
        return;
    const int w = image.width(), h = image.height();
    // One buffer sized to the longer side serves both passes; each row or column is copied into it
    // first, so writing results in place never corrupts values the running sum still needs.
    std::vector<int> line(std::max(w, h));
    const int window = 2 * r + 1;
    for (int y = 0; y < h; ++y) {
        auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qAlpha(px[x]);
        int sum = 0;
        // Positions outside the image count as zero, so alpha fades toward the edges; with r = 2
        // the first window spans x = -2..2, of which only 0..2 are real pixels.
        for (int x = -r; x <= r; ++x)
            sum += (x >= 0 && x < w) ? line[x] : 0;
        for (int x = 0; x < w; ++x) {
            // Colour is dropped here (black, averaged alpha); Render tints the image afterwards.
            px[x] = qRgba(0, 0, 0, sum / window);
            const int out = x - r, in = x + r + 1;
            // Slides the window one step: the pixel leaving at x - r is subtracted and the one
            // entering at x + r + 1 is added.
            sum += (in < w ? line[in] : 0) - (out >= 0 ? line[out] : 0);
        }
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            line[y] = qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]);
        int sum = 0;
        for (int y = -r; y <= r; ++y)
            sum += (y >= 0 && y < h) ? line[y] : 0;
        for (int y = 0; y < h; ++y) {
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = qRgba(0, 0, 0, sum / window);
            const int out = y - r, in = y + r + 1;
            sum += (in < h ? line[in] : 0) - (out >= 0 ? line[out] : 0);
        }
    }
}

} // namespace

SoftShadow::SoftShadow(QQuickItem *parent) : VisiblePaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &SoftShadow::changed, this, [this] { update(); });
}

void SoftShadow::setSource(QQuickItem *source)
{
    if (FSource == source)
        return;
    if (FSource)
        disconnect(FSource, nullptr, this, nullptr);
    FSource = source;
    if (FSource) {
        for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                            &QQuickItem::heightChanged})
            connect(FSource, signal, this, &SoftShadow::Follow);
        connect(FSource, &QQuickItem::visibleChanged, this, &SoftShadow::Follow);
    }
    Follow();
    Q_EMIT changed();
}

void SoftShadow::setHorizontalOffset(qreal v)
{
    if (qFuzzyCompare(FDx, v))
        return;
    FDx = v;
    Follow();
    Q_EMIT changed();
}

void SoftShadow::setVerticalOffset(qreal v)
{
    if (qFuzzyCompare(FDy, v))
        return;
    FDy = v;
    Follow();
    Q_EMIT changed();
}

void SoftShadow::setRadius(qreal v)
{
    if (qFuzzyCompare(FBlur, v))
        return;
    // Negative radii are clamped to zero, so Follow never shrinks the item below the source.
    FBlur = std::max<qreal>(0, v);
    Follow();
    Q_EMIT changed();
}

void SoftShadow::setColor(const QColor &c)
{
    if (FColor == c)
        return;
    FColor = c;
    Q_EMIT changed();
}

void SoftShadow::setCornerRadius(qreal v)
{
    if (qFuzzyCompare(FCorner, v))
        return;
    FCorner = v;
    Q_EMIT changed();
}

qreal SoftShadow::EffectiveCorner() const
{
    return std::max<qreal>(0, FCorner);
}

// The shadow covers the source's area grown by the blur and moved by the offset;
// the source must be a sibling (same parent) for the coordinates to match.
void SoftShadow::Follow()
{
    if (!FSource)
        return;
    // Maps the source's position into this item's parent only when the two parents differ;
    // otherwise the position is used directly.
    const QPointF origin = parentItem() && FSource->parentItem() && parentItem() != FSource->parentItem()
                               ? parentItem()->mapFromItem(FSource->parentItem(), FSource->position())
                               : FSource->position();
    // With blur 10 and offsets (0, 4), the item sits 10 left of and 6 above the source and is 20
    // wider and 20 taller.
    setPosition(origin + QPointF(FDx - FBlur, FDy - FBlur));
    setSize(QSizeF(FSource->width() + 2 * FBlur, FSource->height() + 2 * FBlur));
    update();
}

QImage SoftShadow::Render(QSizeF shape, qreal corner, qreal blur, const QColor &color, qreal dpr)
{
    // The margin in device pixels leaves room for the blur to spread beyond the shape.
    const int margin = int(std::ceil(blur * dpr));
    const QSize size(int(std::ceil(shape.width() * dpr)) + 2 * margin, int(std::ceil(shape.height() * dpr)) + 2 * margin);
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(margin, margin, shape.width() * dpr, shape.height() * dpr), corner * dpr,
                          corner * dpr);
    }
    // Three box passes come close to a gaussian of the same reach.
    const int pass = std::max(1, int(std::lround(blur * dpr / 3.0)));
    // Each pass has radius blur·dpr/3, rounded and at least 1; blur 6 at dpr 2 gives three passes
    // of radius 4.
    if (blur > 0) {
        for (int i = 0; i < 3; ++i)
            BoxBlurAlpha(image, pass);
    }
    QPainter tint(&image);
    // SourceIn keeps the blurred alpha as coverage and replaces the colour, so the colour's own
    // alpha scales the whole shadow.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(image.rect(), color);
    tint.end();
    image.setDevicePixelRatio(dpr);
    return image;
}

void SoftShadow::paint(QPainter *painter)
{
    if (!FSource || FColor.alpha() == 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF shape(FSource->width(), FSource->height());
    const qreal corner = EffectiveCorner();
    // A shape that changes size (an animated bar) must not blur anew on every
    // frame: the shadow of a small template is drawn in nine pieces, corners
    // as they are and edges and middle stretched.
    const qreal inner = 2 * (corner + FBlur) + 4;
    // With corner 8 and blur 10 the template is 40 by 40; smaller shapes are rendered at full size
    // and drawn in one piece.
    const bool ninePatch = shape.width() >= inner && shape.height() >= inner;
    const QSizeF templ = ninePatch ? QSizeF(inner, inner) : shape;
    const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6")
                            .arg(templ.width())
                            .arg(templ.height())
                            .arg(corner)
                            .arg(FBlur)
                            .arg(FColor.name(QColor::HexArgb))
                            .arg(dpr);
    if (key != FCacheKey) {
        FCache = Render(templ, corner, FBlur, FColor, dpr);
        FCacheKey = key;
    }
    if (FCache.isNull())
        return;
    if (!ninePatch) {
        painter->drawImage(QPointF(0, 0), FCache);
        return;
    }
    // Piece borders in item units; the image holds the same at dpr scale.
    const qreal b = corner + 2 * FBlur + 1;
    // In the example above, full is 60 and b is 29, so the template's middle strip is only 2 wide
    // and stretches to W - 58 on screen.
    const qreal full = inner + 2 * FBlur;
    const qreal W = width(), H = height();
    const qreal xs[4] = {0, b, W - b, W};
    const qreal ys[4] = {0, b, H - b, H};
    const qreal sx[4] = {0, b, full - b, full};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF target(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            // The template is square, so the same borders sx serve both rows and columns.
            const QRectF source(sx[col] * dpr, sx[row] * dpr, (sx[col + 1] - sx[col]) * dpr,
                                (sx[row + 1] - sx[row]) * dpr);
            // Pieces with no area (an item narrower than 2b) are skipped.
            if (target.width() > 0 && target.height() > 0)
                painter->drawImage(target, FCache, source);
        }
    }
}
