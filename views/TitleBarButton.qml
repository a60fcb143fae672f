import QtQuick
import Quillmar

// One of the three window commands at the right of the title bar: the icon
// itself takes the click; Tab reaches it and Enter or Space activates it.
SvgIcon {
    id: control
    property string accessibleName: ""

    width: 40
    height: 33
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
        visible: control.activeFocus || hover.hovered
        color: Style.titleBarIcon
        opacity: control.activeFocus ? 0.25 : 0.12
    }
}
