import QtQuick

// One text role: family, pixel size, weight, colour and letter spacing.
// A label takes it as `font: Style.cardValueText.font; color: Style.cardValueText.color`.
QtObject {
    property string family
    property int size: 12
    property int weight: Font.Normal
    property color color: "#000000"
    property real letterSpacing: 0
    // Every character as typed, no ligatures: for commands, where "--" must
    // not be drawn as a dash.
    property bool literal: false
    readonly property font font: Qt.font({
        family: family,
        pixelSize: size,
        weight: weight,
        letterSpacing: letterSpacing,
        preferShaping: !literal
    })
}
