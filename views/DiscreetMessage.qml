import QtQuick
import Quillmar

// The discreet message: a dark full-width bar along the bottom edge of a
// window with one line of light text at its top left. Built by the window's
// TransientMessages when the program asks; it grows, shrinks back and takes
// itself away after 7 s.
Rectangle {
    id: bar
    objectName: "FundoToast"

    // Told when the message has gone.
    property TMessageHost host: null
    property int messageId: 0
    property string text
    // True when the window docks it along its bottom edge; otherwise the bar
    // keeps itself at the bottom of its parent.
    property bool docked: true
    // The animated height; the elastic curve may overshoot below zero, where
    // the bar takes no room at all.
    readonly property real barHeight: animacaoToast1.currentValue
    property bool ended: false

    width: parent ? parent.width : 0
    height: Math.max(0, barHeight)
    color: Style.messageBar
    border.width: 0
    radius: 0

    Binding on y {
        when: !bar.docked && bar.parent !== null
        value: bar.parent ? bar.parent.height - bar.height : 0
    }

    // Below the bar's own fill.
    Shadow {
        objectName: "iShadow"
        z: -1
        visible: bar.height > 0
        source: bar
        style: Style.discreetShadow
    }

    Text {
        objectName: "MensagemToast"
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 15; rightMargin: 15; topMargin: 10 }
        text: bar.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        elide: Text.ElideRight
        font: Style.discreetText.font
        color: Style.discreetText.color
    }

    FloatAnimation {
        id: animacaoToast1
        objectName: "AnimacaoToast1"
        startValue: 0
        stopValue: 75
        duration: 3.5
        autoReverse: true
        curve: FloatAnimation.ElasticInOut
        onFinished: bar.deleteToast()
    }
    Component.onCompleted: animacaoToast1.Start()

    // The finish step: hides the bar at once, stops its animation and
    // releases the message once the finishing notification has returned.
    // Only the first call does anything.
    function deleteToast() {
        if (ended)
            return
        ended = true
        visible = false
        animacaoToast1.Stop()
        if (host)
            host.Gone(messageId)
        destroy()
    }
}
