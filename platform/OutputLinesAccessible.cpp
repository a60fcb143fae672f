/*
 * Gives assistive technology one read-only, multi-line text for a view of output lines. It joins
 * every row of the view's model, including rows the view has not built. Register records the view
 * and model pair in a process-wide table and installs a factory once; the factory makes a
 * TLinesInterface for any view found in that table. The interface caches the joined text and each
 * row's start offset, and rebuilds them after rows are inserted, removed or reset. It converts
 * between flat character offsets and the model's row and column selection in both directions.
 */
#include "platform/OutputLinesAccessible.h"

#include "platform/OutputLines.h"

#include <QAccessibleObject>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <vector>

namespace {

// A function-local static, so the table exists on first use. Its QPointer values turn null when a
// model is destroyed, and Factory checks for that.
QHash<const QObject *, QPointer<TOutputLinesModel>> &Views()
{
    static QHash<const QObject *, QPointer<TOutputLinesModel>> views;
    return views;
}

class TLinesInterface : public QAccessibleObject, public QAccessibleTextInterface
{
public:
    // FContext is the receiver of the connections, so they end when the interface and its FContext
    // are destroyed. FDirty starts true, so the first read builds the text.
    TLinesInterface(QQuickItem *view, TOutputLinesModel *model) : QAccessibleObject(view), FModel(model)
    {
        // The text is joined again only after a change.
        const auto stale = [this] { FDirty = true; };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &FContext, stale);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &FContext, stale);
        QObject::connect(model, &QAbstractItemModel::modelReset, &FContext, stale);
    }

    // The view handed to QAccessibleObject.
    QQuickItem *Item() const { return static_cast<QQuickItem *>(object()); }

    // QAccessibleInterface
    QAccessibleInterface *parent() const override
    {
        QQuickItem *parent = Item()->parentItem();
        QQuickWindow *window = Item()->window();
        // A view placed directly on the window's content item reports the window itself as its
        // parent.
        if (window && parent == window->contentItem())
            return QAccessible::queryAccessibleInterface(window);
        return parent ? QAccessible::queryAccessibleInterface(parent) : nullptr;
    }
    // The rows are exposed only as text, not as child objects.
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        // Value carries the whole joined text; Name and Description come from the view's QML
        // Accessible properties when set; every other kind is empty.
        if (t == QAccessible::Value)
            return Text();
        if (t == QAccessible::Name || t == QAccessible::Description) {
            const QVariant attached = Attached(t == QAccessible::Name ? "name" : "description");
            if (attached.isValid())
                return attached.toString();
        }
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        QQuickItem *item = Item();
        st.readOnly = true;
        st.multiLine = true;
        st.selectableText = true;
        st.focusable = item->activeFocusOnTab();
        st.focused = item->hasActiveFocus();
        // Hidden when the item, its window or the window itself is not shown.
        st.invisible = !item->isVisible() || !item->window() || !item->window()->isVisible();
        return st;
    }
    QRect rect() const override
    {
        QQuickItem *item = Item();
        if (!item->window() || !item->isVisible())
            return {};
        // Scene coordinates are mapped to the screen through the window; a hidden item or one
        // without a window gives an empty rectangle.
        const QPointF topLeft = item->mapToScene(QPointF(0, 0));
        return QRect(item->window()->mapToGlobal(topLeft.toPoint()), QSize(int(item->width()), int(item->height())));
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleObject::interface_cast(type);
    }

    // QAccessibleTextInterface
    void selection(int index, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Only one selection exists, at index 0; otherwise both offsets stay 0.
        if (index != 0 || !FModel || !FModel->HasSelection())
            return;
        const int anchor = Offset(FModel->AnchorRow(), FModel->AnchorColumn());
        const int cursor = Offset(FModel->CursorRow(), FModel->CursorColumn());
        *startOffset = std::min(anchor, cursor);
        *endOffset = std::max(anchor, cursor);
    }
    int selectionCount() const override { return FModel && FModel->HasSelection() ? 1 : 0; }
    // The model holds a single selection, so adding one replaces it.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override
    {
        if (FModel)
            FModel->clearSelection();
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        if (!FModel)
            return;
        // The offsets become rows and columns, and the model's select clamps them.
        const auto [fromRow, fromColumn] = Position(startOffset);
        const auto [toRow, toColumn] = Position(endOffset);
        FModel->select(fromRow, fromColumn, toRow, toColumn);
    }
    int cursorPosition() const override
    {
        return FModel ? Offset(FModel->CursorRow(), FModel->CursorColumn()) : 0;
    }
    void setCursorPosition(int position) override
    {
        if (!FModel)
            return;
        const auto [row, column] = Position(position);
        FModel->moveCursor(row, column, false);
    }
    QString text(int startOffset, int endOffset) const override
    {
        const QString &all = Text();
        // Offsets are clamped, so reversed or out-of-range requests give an empty or shorter
        // string.
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Text().size()); }
    // No per-character geometry is given: empty rectangles, -1 for points, and no scrolling.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole text is one run with no attributes, whatever offset is asked.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        Q_UNUSED(offset);
        return {};
    }

private:
    QVariant Attached(const char *name) const
    {
        // The view's Accessible attached object, when QML made one.
        for (QObject *child : object()->children())
            if (child->inherits("QQuickAccessibleAttached"))
                return child->property(name);
        return {};
    }

    const QString &Text() const
    {
        // Example: rows "ab", "" and "cde" join as "ab\n\ncde", with starts 0, 3 and 4.
        if (FDirty) {
            FDirty = false;
            FText.clear();
            FStarts.clear();
            const int rows = FModel ? FModel->rowCount() : 0;
            FStarts.reserve(rows);
            for (int row = 0; row < rows; ++row) {
                if (row > 0)
                    FText += QLatin1Char('\n');
                FStarts.push_back(int(FText.size()));
                FText += FModel->data(FModel->index(row, 0)).toString();
            }
        }
        return FText;
    }
    int Offset(int row, int column) const
    {
        // Called for its effect: it rebuilds FStarts when stale.
        Text();
        if (FStarts.empty())
            return 0;
        row = std::clamp(row, 0, int(FStarts.size()) - 1);
        // The row is clamped, the column added to the row's start, and the sum capped at the
        // text's end. Example with the starts above: (2,1) gives 5.
        return std::min(FStarts[row] + std::max(0, column), int(FText.size()));
    }
    std::pair<int, int> Position(int offset) const
    {
        Text();
        if (FStarts.empty())
            return {0, 0};
        // upper_bound finds the first row starting after the offset, so the row before it holds
        // the offset. Example: offset 4 with starts 0, 3 and 4 gives row 2, column 0; offset 3
        // gives row 1, column 0.
        const auto next = std::upper_bound(FStarts.begin(), FStarts.end(), std::max(0, offset));
        const int row = int(next - FStarts.begin()) - 1;
        return {row, offset - FStarts[row]};
    }

    QPointer<TOutputLinesModel> FModel;
    // Ends the connections with the interface.
    QObject FContext;
    mutable bool FDirty = true;
    mutable QString FText;
    mutable std::vector<int> FStarts;
};

QAccessibleInterface *Factory(const QString &, QObject *object)
{
    // Qt asks every installed factory for each object; null lets Qt make another interface, and a
    // table entry whose model has gone gets null too.
    const auto found = Views().constFind(object);
    if (found == Views().constEnd() || !found.value())
        return nullptr;
    return new TLinesInterface(static_cast<QQuickItem *>(object), found.value());
}

} // namespace

void OutputLinesAccessible::Register(QQuickItem *view, TOutputLinesModel *model)
{
    // A static initialiser installs the factory on the first registration only.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    Q_UNUSED(installed);
    // A view registered again is paired with the new model.
    Views().insert(view, model);
    // The entry leaves with the view; the model is the connection's context, so the connection
    // also ends if the model is destroyed first.
    QObject::connect(view, &QObject::destroyed, model, [view] { Views().remove(view); });
    // Qt may have made its own interface for the view already; the next
    // query then makes this one.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
        iface && !dynamic_cast<TLinesInterface *>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

// Later queries for the view no longer find a model, so the factory makes no interface for it.
void OutputLinesAccessible::Unregister(QQuickItem *view)
{
    Views().remove(view);
}
