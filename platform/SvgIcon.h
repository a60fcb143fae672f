#pragma once

#include <QColor>
#include <QImage>
#include "platform/ClickableItem.h"
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QSvgRenderer;

// An SVG icon drawn on the CPU with Qt Svg, so it looks the same on every
// scene-graph backend. By default the icon keeps its declared size and sits
// centred in the item; an override colour paints every drawn pixel in that
// colour. Mouse input is ignored unless acceptsClicks is set.
class SvgIcon : public ClickableItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor overrideColor READ overrideColor WRITE setOverrideColor RESET resetOverrideColor NOTIFY
                   overrideColorChanged)
    Q_PROPERTY(WrapMode wrapMode READ wrapMode WRITE setWrapMode NOTIFY wrapModeChanged)
    Q_PROPERTY(QSize iconSize READ iconSize NOTIFY iconSizeChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY iconSizeChanged)

public:
    enum WrapMode {
        OriginalCenter,  // declared size, centred
        Fit,             // scaled to fit, proportions kept, centred
        Stretch,         // fills the item
    };
    Q_ENUM(WrapMode)

    explicit SvgIcon(QQuickItem *parent = nullptr);
    ~SvgIcon() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QColor overrideColor() const { return m_overrideColor; }
    void setOverrideColor(const QColor &color);
    void resetOverrideColor() { setOverrideColor(QColor()); }
    WrapMode wrapMode() const { return m_wrapMode; }
    void setWrapMode(WrapMode mode);
    QSize iconSize() const { return m_iconSize; }
    bool isValid() const;

    // Where the icon lands inside an item of itemSize, in item units.
    static QRectF IconRect(const QSizeF &iconSize, const QSizeF &itemSize, WrapMode mode);
    // The whole item drawn into an image of itemSize * dpr pixels: the icon
    // placed by mode and, when override is valid, painted in that colour.
    static QImage RenderIcon(QSvgRenderer &renderer, const QSizeF &itemSize, WrapMode mode, const QColor &override,
                             qreal dpr = 1.0);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void overrideColorChanged();
    void wrapModeChanged();
    void iconSizeChanged();

protected:
    void componentComplete() override;

private:
    void load();

    QUrl m_source;
    QColor m_overrideColor;
    WrapMode m_wrapMode = OriginalCenter;
    QSize m_iconSize;
    std::unique_ptr<QSvgRenderer> m_renderer;
};
