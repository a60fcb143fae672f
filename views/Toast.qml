import QtQuick
import Quillmar

// The toast: a transparent layer over the whole window that lets every click
// through, in front of everything, holding a green rounded bar with one line
// of centred white text. Built by the window's TransientMessages when the
// program asks; the bar swings down and fades in and out, and the layer
// takes itself away after 3.7 s.
Item {
    id: toastLayer
    objectName: "LayoutToast"

    // Told when the message has gone.
    property TMessageHost host: null
    property int messageId: 0
    property string text
    property bool ended: false

    anchors.fill: parent
    z: 1000
    opacity: 1
    visible: true

    Rectangle {
        id: fundoToast
        objectName: "FundoToast"
        // Docked to the top of the layer inside margins 20 / 88 / 20.
        // Its vertical position and opacity are animated from the start.
        x: 20
        y: animacaoToast1.currentValue
        width: Math.max(0, toastLayer.width - 40)
        height: 47
        opacity: animacaoToast2.currentValue
        radius: 10
        color: Style.toast
        border.width: 0
        // Below the bar's own fill, and fading with it.
        Shadow {
            objectName: "iShadow"
            z: -1
            source: fundoToast
            cornerRadius: fundoToast.radius
            style: Style.toastShadow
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

        FloatAnimation {
            id: animacaoToast1
            objectName: "AnimacaoToast1"
            startValue: 0
            stopValue: 150
            duration: 2.0
            autoReverse: true
            curve: FloatAnimation.ElasticInOut
        }
        FloatAnimation {
            id: animacaoToast2
            objectName: "AnimacaoToast2"
            startValue: 0
            stopValue: 1
            duration: 1.85
            autoReverse: true
            curve: FloatAnimation.ElasticInOut
            onFinished: toastLayer.deleteToast()
        }
    }

    Component.onCompleted: {
        animacaoToast1.Start()
        animacaoToast2.Start()
    }

    // The finish step: hides the bar at once, stops both animations (the
    // position one is due to end later) and releases the layer once the
    // finishing notification has returned. Only the first call does anything.
    function deleteToast() {
        if (ended)
            return
        ended = true
        fundoToast.visible = false
        animacaoToast1.Stop()
        animacaoToast2.Stop()
        if (host)
            host.Gone(messageId)
        destroy()
    }
}
