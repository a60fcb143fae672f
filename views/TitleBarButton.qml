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

    // Focus mark: a short bar in the icons' grey under the icon.
    Rectangle {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 4 }
        width: 20
        height: 2
        visible: control.activeFocus
        color: Style.titleBarIcon
    }
}
