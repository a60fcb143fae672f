import QtQuick

// A drop shadow given as distance along a direction (degrees, clockwise from
// the x axis), softness 0..1, opacity and colour; the offsets and blur are the
// same shadow in the terms of Qt's shadow effects.
QtObject {
    property real distance: 5
    property real direction: 45
    property real softness: 0.5
    property real opacity: 1
    property color color: "#000000"
    readonly property real horizontalOffset: distance * Math.cos(direction * Math.PI / 180)
    readonly property real verticalOffset: distance * Math.sin(direction * Math.PI / 180)
    // Full softness spreads the shadow over about ten pixels.
    readonly property real blur: softness * 10
    readonly property color effectiveColor: Qt.rgba(color.r, color.g, color.b, color.a * opacity)
}
