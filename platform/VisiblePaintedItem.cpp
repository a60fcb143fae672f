/*
 * Defers painting while hidden: updatePaintNode keeps the old node and sets m_owed, and itemChange
 * requests a repaint once the item turns visible with a paint owed.
 */
#include "platform/VisiblePaintedItem.h"

VisiblePaintedItem::VisiblePaintedItem(QQuickItem *parent) : QQuickPaintedItem(parent) {}

QSGNode *VisiblePaintedItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data)
{
    if (!isVisible()) {
        m_owed = true;
        return oldNode;
    }
    m_owed = false;
    return QQuickPaintedItem::updatePaintNode(oldNode, data);
}

void VisiblePaintedItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    // The base class runs first so its own handling of the change is kept.
    QQuickPaintedItem::itemChange(change, value);
    // Also sent when a parent's visibility changes this item's.
    if (change == ItemVisibleHasChanged && value.boolValue && m_owed)
        update();
}
