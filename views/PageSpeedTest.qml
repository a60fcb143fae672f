import QtQuick
import Quillmar

// Speed-test page: the measured figures and their replay.
Item {
    id: page
    required property TFormMain form

    Text {
        objectName: "SkLblTitle"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        height: 53
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: page.form.SkLblTitle
        font.family: Style.fontDin
        font.pixelSize: 50
        font.weight: Font.Medium
        color: Style.speedTitle
    }
}
