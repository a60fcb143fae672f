import QtQuick
import QtQuick.Templates as T
import Quillmar

// An entry of the side menu or of the network sub-menu: a flat row 48 high
// with a ring (a question mark for "Ajuda") in a 34 x 47 cell 6 from the
// left, the label 10 further on, a chevron in a 34 x 47 cell at the right
// edge, and a hairline separator along the bottom (the top for "Ajuda").
T.Button {
    id: control
    property string label: ""
    property bool separatorOnTop: false
    property bool helpIcon: false

    readonly property real cellWidth: Style.menuCellWidth
    readonly property real cellHeight: Style.menuCellHeight
    readonly property real cellInset: Style.menuCellInset

    // The keyboard focus mark, only while the keyboard is in use: an entry
    // that keeps the focus after a mouse click elsewhere is not marked.
    readonly property bool focusMark: control.visualFocus && InputMode.keyboard

    implicitHeight: Style.menuEntryHeight
    padding: 0
    flat: true
    text: ""
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    // Assistive technology's press is a click (Qt's own does nothing here).
    Accessible.onPressAction: control.clicked()

    // Space is the control's own key; Enter activates it as well.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Item {
        // Hover and press: a faint wash of the rings' blue.
        Rectangle {
            anchors.fill: parent
            visible: control.hovered || control.down || control.focusMark
            color: Style.ring
            opacity: control.down ? 0.12 : 0.06
        }
        // Keyboard focus: a bar in the rings' blue along the left edge.
        Rectangle {
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: 3
            visible: control.focusMark
            color: Style.ring
        }
        // ... and an outline round the entry in the same blue, 5.5:1 against
        // the white menu (the wash alone is too faint to find).
        Rectangle {
            anchors { fill: parent; margins: 1 }
            visible: control.focusMark
            color: "transparent"
            border.width: 2
            border.color: Style.ring
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right }
            y: control.separatorOnTop ? 0 : parent.height - height
            height: Style.menuSeparatorHeight
            color: Style.menuSeparator
            opacity: Style.menuSeparatorOpacity
        }
    }

    // The cells are the button's own children: nothing inside the deferred
    // content item needs a name.
    contentItem: Item {}

    // The cells sit clear of the separator line.
    readonly property real cellTop: separatorOnTop ? height - cellHeight : 0

    SvgIcon {
        id: icon
        x: control.cellInset
        y: control.cellTop
        width: control.cellWidth
        height: control.cellHeight
        wrapMode: SvgIcon.OriginalCenter
        source: control.helpIcon ? Style.icon.help : Style.icon.ring
    }
    // The label may run into the chevron's cell, up to the chevron itself.
    Text {
        anchors {
            left: icon.right; leftMargin: Style.menuTextGap
            right: chevron.left; rightMargin: -(chevron.width - chevron.iconSize.width) / 2 + Style.menuTextGap / 2
        }
        y: control.cellTop
        height: control.cellHeight
        verticalAlignment: Text.AlignVCenter
        text: control.label
        textFormat: Text.PlainText
        // Long sub-menu entries take a second line rather than lose words.
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font: Style.menuText.font
        color: Style.menuText.color
    }
    SvgIcon {
        id: chevron
        anchors.right: parent.right
        y: control.cellTop
        width: control.cellWidth
        height: control.cellHeight
        wrapMode: SvgIcon.OriginalCenter
        source: Style.icon.chevron
        overrideColor: Style.chevron
    }
}
