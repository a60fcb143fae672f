import QtQuick
import Quillmar

// The discreet message: a dark full-width bar along the bottom edge of a
// window with one line of light text at its top left. The program builds it
// at run time, animates `barHeight` and takes it away again.
Rectangle {
    id: bar
    objectName: "FundoToast"

    property string text
    // True when the window docks it along its bottom edge; otherwise the bar
    // keeps itself at the bottom of its parent.
    property bool docked: true
    // The animated height; the elastic curve may overshoot below zero, where
    // the bar takes no room at all.
    property real barHeight: 0

    width: parent ? parent.width : 0
    height: Math.max(0, barHeight)
    color: Style.messageBar
    border.width: 0
    radius: 0

    Binding on y {
        when: !bar.docked && bar.parent !== null
        value: bar.parent ? bar.parent.height - bar.height : 0
    }

    readonly property ShadowStyle shadow: ShadowStyle {
        distance: 3; direction: 45; softness: 1; opacity: 0.3; color: Style.messageShadow
    }
    // Below the bar's own fill.
    SoftShadow {
        objectName: "iShadow"
        z: -1
        visible: bar.height > 0
        source: bar
        horizontalOffset: bar.shadow.horizontalOffset
        verticalOffset: bar.shadow.verticalOffset
        radius: bar.shadow.blur
        color: bar.shadow.effectiveColor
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
}
