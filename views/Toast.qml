import QtQuick
import Quillmar

// The toast: a transparent layer over the whole window that lets every click
// through, in front of everything, holding a green rounded bar with one line
// of centred white text. The program builds it at run time, animates the
// bar's `y` and `opacity` and takes the layer away again.
Item {
    id: toastLayer
    objectName: "LayoutToast"

    property string text
    readonly property Item bar: fundoToast

    anchors.fill: parent
    z: 1000
    opacity: 1
    visible: true

    Rectangle {
        id: fundoToast
        objectName: "FundoToast"
        // Docked to the top of the layer inside margins 20 / 88 / 20.
        x: 20
        y: 88
        width: Math.max(0, toastLayer.width - 40)
        height: 47
        opacity: 1
        radius: 10
        color: Style.toast
        border.width: 0

        readonly property ShadowStyle shadow: ShadowStyle {
            distance: 3; direction: 45; softness: 1; opacity: 1; color: Style.messageShadow
        }
        // Below the bar's own fill, and fading with it.
        SoftShadow {
            objectName: "iShadow"
            z: -1
            source: fundoToast
            horizontalOffset: fundoToast.shadow.horizontalOffset
            verticalOffset: fundoToast.shadow.verticalOffset
            radius: fundoToast.shadow.blur
            color: fundoToast.shadow.effectiveColor
        }

        Text {
            objectName: "MensagemToast"
            anchors.fill: parent
            text: toastLayer.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Style.toastText.font
            color: Style.toastText.color
        }
    }
}
