#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include "platform/VisiblePaintedItem.h"

// The soft shadow of a rectangle (square or rounded), drawn on the CPU:
// no shaders are built at run time and nothing is cached on disk. Placed
// behind its source, it takes the source's geometry; the corner radius is
// given.
class SoftShadow : public VisiblePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(qreal horizontalOffset READ horizontalOffset WRITE setHorizontalOffset NOTIFY changed)
    Q_PROPERTY(qreal verticalOffset READ verticalOffset WRITE setVerticalOffset NOTIFY changed)
    // Blur radius in pixels.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // Corner radius of the shape (0: square corners); QML binds it to the
    // source's own radius where the source is rounded.
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)

public:
    explicit SoftShadow(QQuickItem *parent = nullptr);

    QQuickItem *source() const { return FSource; }
    void setSource(QQuickItem *source);
    qreal horizontalOffset() const { return FDx; }
    void setHorizontalOffset(qreal v);
    qreal verticalOffset() const { return FDy; }
    void setVerticalOffset(qreal v);
    qreal radius() const { return FBlur; }
    void setRadius(qreal v);
    QColor color() const { return FColor; }
    void setColor(const QColor &c);
    qreal cornerRadius() const { return FCorner; }
    void setCornerRadius(qreal v);

    void paint(QPainter *painter) override;

    // The shadow image for a shape of the given size: the shape drawn in the
    // colour and blurred, with a margin of the blur radius on every side.
    static QImage Render(QSizeF shape, qreal corner, qreal blur, const QColor &color, qreal devicePixelRatio);

Q_SIGNALS:
    void changed();

private:
    void Follow();
    qreal EffectiveCorner() const;

    QPointer<QQuickItem> FSource;
    qreal FDx = 0;
    qreal FDy = 0;
    qreal FBlur = 0;
    qreal FCorner = 0;
    QColor FColor = QColor(0, 0, 0, 128);
    QImage FCache;
    QString FCacheKey;
};
