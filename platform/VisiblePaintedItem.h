#pragma once

#include <QQuickPaintedItem>

// A painted item that paints only while it is visible. Qt Quick builds the
// node of every item with contents, hidden ones included, and a painted item
// costs an image of its size plus its painting on the CPU: the pages a window
// hides would otherwise be painted into its first frame. A hidden item keeps
// the node it has (or gets none) and is painted when it is shown.
class VisiblePaintedItem : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit VisiblePaintedItem(QQuickItem *parent = nullptr);

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool m_owed = false;
};
