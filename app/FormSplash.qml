import QtQuick
import Quillmar

Window {
    id: window
    required property TFormSplash form

    objectName: "FormSplash"
    title: "Quillmar"
    width: 635
    height: 396
    flags: Qt.Window | Qt.FramelessWindowHint
    visible: false
    color: "transparent"

    Rectangle {
        id: rectangle1
        objectName: "Rectangle1"
        anchors.fill: parent
        border.width: 0
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#8FA3B8" }
            GradientStop { position: 1.0; color: "#4E6275" }
        }

        Rectangle {
            id: rectangle2
            objectName: "Rectangle2"
            x: 0
            y: 133
            width: parent.width
            height: 129
            color: Style.splashBand
            border.width: 0

            Item {
                id: image1
                objectName: "Image1"
                anchors { left: parent.left; right: parent.right; top: parent.top; bottom: strip.top }
                Text {
                    anchors.centerIn: parent
                    text: "Quillmar"
                    font.family: Style.fontDin
                    font.pixelSize: 48
                    color: Style.navy
                }
            }

            Rectangle {
                id: strip
                objectName: "SkAnimatedImage2"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: -10; rightMargin: -10 }
                height: 6
                color: Style.blue
            }
        }
    }
}
