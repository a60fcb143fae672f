#pragma once

class QQuickItem;
class TOutputLinesModel;

// The line view of a long output, as assistive technology sees it: one
// read-only multi-line text holding every line of the model, with the
// model's cursor and selection, however few rows the view has built. (Qt
// reads a text only from a text item's own document or `text` property; the
// view has neither.)
namespace OutputLinesAccessible {
// From now on the view reads as the model's text; an interface Qt made for
// it earlier is replaced. Unregistered when the view goes.
void Register(QQuickItem *view, TOutputLinesModel *model);
void Unregister(QQuickItem *view);
} // namespace OutputLinesAccessible
