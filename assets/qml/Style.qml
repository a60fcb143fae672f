pragma Singleton
import QtQuick

// Palette, type and shape tokens shared by every window.
QtObject {
    readonly property color black: "#000000"
    readonly property color white: "#FFFFFF"
    readonly property color windowBackground: "#F7F8FB"
    readonly property color splashBand: "#F0FFFFFF"
    readonly property color navy: "#00205A"
    readonly property color blue: "#0768C3"
    readonly property color titleBarIcon: "#C3C3C3"
    readonly property string fontDin: "URW DIN"
    readonly property color menuSeparator: "#595959"
    readonly property color pageSeparator: "#B4B4B4"
    readonly property color ring: "#345CE8"
    readonly property color chevron: "#033E9F"
    readonly property color headerIcon: "#011E8F"
    readonly property color saibaMais: "#0180C3"
    readonly property color banner: "#393030"
    readonly property color processingCard: "#FBFBFB"
    readonly property color speedTitle: "#03348D"
}
