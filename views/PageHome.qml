import QtQuick
import QtQuick.Controls.Basic
import Quillmar

// Home page: the promotional picture and the "Saiba Mais" button.
Item {
    id: page
    required property TFormMain form

    Rectangle {
        objectName: "Rectangle2"
        anchors { fill: parent; leftMargin: 10 }
        color: Style.white
        border.width: 0

        Item {
            objectName: "Layout1"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 193

            Rectangle {
                objectName: "Rectangle3"
                anchors.centerIn: parent
                width: 273
                height: 73
                radius: 13
                color: Style.saibaMais

                Button {
                    objectName: "SpeedButton1"
                    anchors.fill: parent
                    flat: true
                    background: Item {}
                    Accessible.name: "Saiba Mais"
                    contentItem: Text {
                        objectName: "SkLabel12"
                        text: "Saiba Mais"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: Style.fontDin
                        font.pixelSize: 20
                        font.weight: Font.Medium
                        color: Style.white
                    }
                    onClicked: page.form.SpeedButton1Click()
                }
            }
        }
    }
}
