import QtQuick
import Quillmar

// One of the three window commands at the right of the title bar.
Item {
    id: control
    property string glyph: ""
    property string accessibleName: ""
    signal clicked()

    width: 40
    height: 33
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: control.clicked()

    Text {
        anchors.centerIn: parent
        text: control.glyph
        color: Style.titleBarIcon
        font.pixelSize: 16
    }
    MouseArea {
        anchors.fill: parent
        onClicked: control.clicked()
    }
}
