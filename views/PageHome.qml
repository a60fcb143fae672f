import QtQuick
import QtQuick.Templates as T
import Quillmar

// Home page: the promotional picture and the "Saiba Mais" button.
Item {
    id: page

    component FocusUnderline: Rectangle {
        required property Text label
        anchors { horizontalCenter: label.horizontalCenter; top: label.verticalCenter; topMargin: label.contentHeight / 2 + 3 }
        width: label.contentWidth
        height: 2
        color: Style.saibaMaisText.color
    }
    required property TFormMain form

    Image {
        objectName: "Rectangle2"
        anchors { fill: parent; leftMargin: Style.panelMargin }
        source: Style.picture.home
        fillMode: Image.Stretch
        // Decoded at the size it is drawn (the image item scales a picture
        // provider's source size by the screen's pixel ratio), no larger than
        // the file. The size is worked out from the window: the anchored item
        // takes it in steps while the window is made, and a message docked
        // below the page shortens it for a while; each change would decode
        // the picture again. The window less the side menu, the page's frame
        // and margin, and the title bar. The picture provider decodes it at
        // the window's first size ahead (HomePictureSize); a resize decodes
        // it again.
        sourceSize.width: Math.round(Window.width - Style.sideMenuWidth - 2 - Style.panelMargin)
        sourceSize.height: Math.round(Window.height - Style.titleBarHeight - 2)
        smooth: true

        Item {
            objectName: "Layout1"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 193

            // The shadow is cast by a plain copy of the face, so hovering the
            // button does not redraw it.
            Rectangle {
                id: faceShape
                anchors.fill: rectangle3
                radius: Style.saibaMaisRadius
                color: Style.saibaMais
                visible: false
            }
            Shadow {
                source: faceShape
                cornerRadius: faceShape.radius
                style: Style.saibaMaisShadow
            }

            Rectangle {
                id: rectangle3
                objectName: "Rectangle3"
                anchors.centerIn: parent
                width: 273
                height: 73
                radius: Style.saibaMaisRadius
                color: Style.saibaMais
                border.width: 0

                T.Button {
                    id: speedButton1
                    objectName: "SpeedButton1"
                    anchors.fill: parent
                    padding: 0
                    flat: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "Saiba Mais"
                    Accessible.onPressAction: speedButton1.clicked()
                    Keys.onReturnPressed: speedButton1.clicked()
                    Keys.onEnterPressed: speedButton1.clicked()

                    background: Item {
                        Rectangle {
                            anchors.fill: parent
                            radius: Style.saibaMaisRadius
                            visible: speedButton1.hovered || speedButton1.down
                            color: speedButton1.down ? Style.black : Style.white
                            opacity: 0.1
                        }
                    }
                    contentItem: Item {
                        Text {
                            objectName: "SkLabel12"
                            anchors.fill: parent
                            text: "Saiba Mais"
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: Style.saibaMaisText.font
                            color: Style.saibaMaisText.color
                            // Keyboard focus: a white underline under the label.
                            FocusUnderline {
                                label: parent as Text
                                visible: speedButton1.visualFocus && InputMode.keyboard
                            }
                        }
                    }
                    onClicked: page.form.SpeedButton1Click()
                }
            }
        }
    }
}
