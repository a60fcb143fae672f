import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Quillmar

// One column of an identity header: an icon in a cell at the far left, the
// value and, below it, its caption. The row gives every cell the height of
// its tallest value as `valueRoom`, so the captions of all columns share one
// baseline however many lines a value takes; a value ends on its caption.
Item {
    id: cell
    property int column
    property string labelName
    property string value
    property string caption
    property url icon
    property bool wraps: false
    // The room above the caption; the row sets it to its tallest value.
    property real valueRoom: valueHeight
    readonly property real valueHeight: valueText.implicitHeight

    Layout.fillHeight: true
    Layout.preferredWidth: parent ? parent.width * Style.columnShares[column] / 100 : 0

    SvgIcon {
        id: headerIcon
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: Style.headerIconCellWidth
        wrapMode: SvgIcon.OriginalCenter
        source: cell.icon
        overrideColor: Style.headerIcon
    }
    Text {
        id: valueText
        objectName: cell.labelName
        anchors { left: headerIcon.right; right: parent.right; rightMargin: Style.headerTextRightMargin; bottom: captionText.top }
        // Read with its caption, whole even where the line cuts it short;
        // the pointer gets the whole value in a tip.
        Accessible.role: Accessible.StaticText
        Accessible.name: cell.caption + ": " + cell.value
        T.ToolTip.text: cell.value
        T.ToolTip.visible: valueHover.hovered && valueText.truncated
        T.ToolTip.delay: 500
        HoverHandler { id: valueHover }
        text: cell.value
        textFormat: Text.PlainText
        wrapMode: cell.wraps ? Text.Wrap : Text.NoWrap
        maximumLineCount: cell.wraps ? 3 : 1
        elide: Text.ElideRight
        font: Style.headerValueText.font
        color: Style.headerValueText.color
    }
    // The value and caption stand centred as a block of the row's tallest
    // value and one caption line.
    Text {
        id: captionText
        objectName: cell.labelName + "Caption"
        anchors { left: headerIcon.right; right: parent.right; rightMargin: Style.headerTextRightMargin }
        y: Math.round((cell.height - cell.valueRoom - height) / 2 + cell.valueRoom)
        text: cell.caption
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Style.headerCaptionText.font
        color: Style.headerCaptionText.color
    }
}
