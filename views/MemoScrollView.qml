import QtQuick
import QtQuick.Templates as T

// A scroll view of the multi-line panels: its content inside an optional
// frame of `frame` units, the classic scroll bars inside that frame, and the
// vertical bar taking its own room while it shows. The bars are the type's
// own: set beside the content instead, they would be attached after the
// view has made its flickable and would never learn the content's size.
T.ScrollView {
    id: control
    property real frame: 0

    padding: frame
    rightPadding: frame + (T.ScrollBar.vertical.visible ? T.ScrollBar.vertical.width : 0)

    T.ScrollBar.vertical: MemoScrollBar {
        parent: control
        x: control.width - width - control.frame
        y: control.topPadding
        height: control.availableHeight
    }
    T.ScrollBar.horizontal: MemoScrollBar {
        parent: control
        orientation: Qt.Horizontal
        x: control.leftPadding
        y: control.height - height - control.frame
        width: control.availableWidth
    }
}
