import QtQuick
import Quillmar

// One of the three window commands at the right of the title bar: the icon
// itself takes the click; Tab reaches it and Enter or Space activates it.
SvgIcon {
    id: control
    property string accessibleName: ""

    width: Style.titleBarButtonWidth
    height: Style.titleBarHeight
    wrapMode: SvgIcon.OriginalCenter
    overrideColor: Style.titleBarIcon
    acceptsClicks: true
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.focusable: true
    Accessible.onPressAction: control.clicked()

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    Keys.onSpacePressed: control.clicked()

    HoverHandler { id: hover }

    // Hover and keyboard focus: a light wash over the whole cell, stronger
    // for focus.
    Rectangle {
        anchors.fill: parent
        readonly property bool focusMark: control.activeFocus && InputMode.keyboard
        visible: focusMark || hover.hovered
        color: Style.titleBarIcon
        opacity: focusMark ? 0.25 : 0.12
    }
    // The focus mark proper: an outline in the icons' light grey, which
    // stands out 11.9:1 against the black bar.
    Rectangle {
        objectName: control.objectName + "FocusMark"
        anchors { fill: parent; margins: 3 }
        visible: control.activeFocus && InputMode.keyboard
        color: "transparent"
        border.width: 2
        border.color: Style.titleBarIcon
    }
}
