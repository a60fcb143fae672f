import QtQuick
import QtQuick.Templates as T
import QtQuick.Shapes
import Quillmar

// Scroll bar of the multi-line panels in the desktop's classic look: a light
// track 16 across, an arrow button at each end and a grey thumb between them.
// Shown only while the content does not fit.
T.ScrollBar {
    id: control

    readonly property real arrowLength: Style.scrollBarSize

    implicitWidth: vertical ? Style.scrollBarSize : 2 * arrowLength + 20
    implicitHeight: vertical ? 2 * arrowLength + 20 : Style.scrollBarSize
    policy: size < 1.0 ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
    visible: size < 1.0
    minimumSize: 0.04
    // An arrow press moves about one line.
    stepSize: size * 0.05
    // The thumb runs between the arrow buttons, one unit clear of the edges.
    topPadding: vertical ? arrowLength : 1
    bottomPadding: vertical ? arrowLength : 1
    leftPadding: vertical ? 1 : arrowLength
    rightPadding: vertical ? 1 : arrowLength

    contentItem: Rectangle {
        implicitWidth: Style.scrollBarSize - 2
        implicitHeight: Style.scrollBarSize - 2
        color: control.pressed ? Style.scrollThumbPressed
                               : (control.hovered ? Style.scrollThumbHover : Style.scrollThumb)
    }

    // One arrow button: a cell at an end of the track with a small solid
    // triangle pointing away from the thumb.
    component ArrowButton: Item {
        id: button
        // +1 scrolls towards the end, -1 towards the start.
        property int direction: 1
        required property T.ScrollBar bar
        width: button.bar.vertical ? button.bar.width : Style.scrollBarSize
        height: button.bar.vertical ? Style.scrollBarSize : button.bar.height

        Rectangle {
            anchors.fill: parent
            visible: area.pressed || area.containsMouse
            color: area.pressed ? Style.scrollThumbPressed : Style.scrollArrowHover
        }

        function step() {
            if (direction > 0)
                button.bar.increase()
            else
                button.bar.decrease()
        }

        Shape {
            anchors.centerIn: parent
            width: 7
            height: 7
            // Pointing up for the top button, then turned for the others.
            rotation: button.bar.vertical ? (button.direction > 0 ? 180 : 0) : (button.direction > 0 ? 90 : -90)
            ShapePath {
                strokeWidth: -1
                fillColor: area.pressed ? Style.scrollThumb : Style.scrollArrow
                startX: 0; startY: 5.5
                PathLine { x: 3.5; y: 1.5 }
                PathLine { x: 7; y: 5.5 }
                PathLine { x: 0; y: 5.5 }
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            onPressed: button.step()
        }
        // Held down, the button keeps scrolling.
        Timer {
            running: area.pressed
            interval: 50
            repeat: true
            triggeredOnStart: false
            onTriggered: button.step()
        }
    }

    background: Rectangle {
        implicitWidth: Style.scrollBarSize
        implicitHeight: Style.scrollBarSize
        color: Style.scrollBackground

        ArrowButton {
            bar: control
            direction: -1
            x: 0
            y: 0
        }
        ArrowButton {
            bar: control
            direction: 1
            x: control.vertical ? 0 : control.width - width
            y: control.vertical ? control.height - height : 0
        }
    }
}
