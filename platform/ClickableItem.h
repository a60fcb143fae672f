#pragma once

#include "platform/VisiblePaintedItem.h"

#include <QtQml/qqmlregistration.h>

// A painted item that takes no mouse input unless acceptsClicks is set; then
// a press and a release inside it make one click.
class ClickableItem : public VisiblePaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool acceptsClicks READ acceptsClicks WRITE setAcceptsClicks NOTIFY acceptsClicksChanged)

public:
    explicit ClickableItem(QQuickItem *parent = nullptr);

    bool acceptsClicks() const { return m_acceptsClicks; }
    void setAcceptsClicks(bool accepts);

signals:
    void acceptsClicksChanged();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    bool m_acceptsClicks = false;
    bool m_pressed = false;
};
