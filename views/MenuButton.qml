import QtQuick
import QtQuick.Controls.Basic
import Quillmar

// An entry of the side menu or of the network sub-menu: a flat row with a
// ring, the label and a chevron, and a hairline separator.
Button {
    id: control
    property string label: ""
    property bool separatorOnTop: false
    property bool helpIcon: false

    implicitHeight: 48
    flat: true
    text: ""
    focusPolicy: Qt.StrongFocus
    Accessible.name: label

    background: Rectangle {
        color: control.down ? "#EEF2F8" : (control.hovered ? "#F5F7FB" : "transparent")
        Rectangle {
            width: parent.width
            height: 1
            color: Style.menuSeparator
            opacity: 0.1
            anchors.bottom: control.separatorOnTop ? undefined : parent.bottom
            anchors.top: control.separatorOnTop ? parent.top : undefined
        }
    }
    contentItem: Item {
        Rectangle {
            id: ring
            x: 6 + (34 - width) / 2 - control.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            width: control.helpIcon ? 24 : 15
            height: width
            radius: width / 2
            color: "transparent"
            border.color: Style.ring
            border.width: control.helpIcon ? 1.5 : 2
        }
        Text {
            anchors.left: ring.right
            anchors.leftMargin: 10
            anchors.right: chevron.left
            anchors.verticalCenter: parent.verticalCenter
            text: control.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Style.fontDin
            font.pixelSize: 15
            font.weight: Font.Medium
            color: Style.black
        }
        Text {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "›"
            font.pixelSize: 18
            color: Style.chevron
        }
    }
}
