import QtQuick
import Quillmar

// A soft drop shadow behind `source`, as a shadow style of the style sheet
// gives it.
SoftShadow {
    required property ShadowStyle style
    horizontalOffset: style.horizontalOffset
    verticalOffset: style.verticalOffset
    radius: style.blur
    color: style.effectiveColor
}
