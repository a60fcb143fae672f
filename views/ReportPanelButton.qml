import QtQuick
import QtQuick.Templates as T
import Quillmar

// A flat white-on-grey button of the report's panel bar, in the look of the
// overlay's copy button: a glyph 35 left of its label.
T.Button {
    id: control
    property string label: ""
    property url glyph: ""

    height: 33
    padding: 0
    horizontalPadding: 2
    flat: true
    text: ""
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: enabled ? "" : "ainda verificando"
    opacity: enabled ? 1 : 0.5
    // Assistive technology's press is a click (Qt's own does nothing here).
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Item {
        Rectangle {
            anchors { fill: parent; margins: 2 }
            radius: Style.codePanelRadius
            visible: control.visualFocus
            color: Style.codePanel
            border.color: Style.white
            border.width: 1
        }
        Rectangle {
            anchors.fill: parent
            radius: Style.codePanelRadius
            visible: control.hovered || control.down
            color: Style.white
            opacity: control.down ? 0.2 : 0.1
        }
    }
    contentItem: Item {
        // The glyph sits 35 left of the label's start, the label 10 from the right.
        Row {
            anchors { right: parent.right; rightMargin: 10; top: parent.top; bottom: parent.bottom }
            spacing: 2
            SvgIcon {
                visible: control.glyph != ""
                anchors.verticalCenter: parent.verticalCenter
                width: 33
                height: 33
                wrapMode: SvgIcon.OriginalCenter
                source: control.glyph
                overrideColor: Style.copyCodeText.color
            }
            Text {
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: control.label
                textFormat: Text.PlainText
                font: Style.copyCodeText.font
                color: Style.copyCodeText.color
            }
        }
    }
}
