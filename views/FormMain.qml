import QtQuick
import Quillmar

Window {
    id: window
    required property TFormMain form

    objectName: "FormMain"
    title: "Varnhold Tools"
    width: 1024
    height: 690
    flags: Qt.Window | Qt.FramelessWindowHint
    visible: false
    color: Style.windowBackground

    // Everything below the title bar; the overlay is placed over it.
    property alias contentArea: rectBackground

    // Made with the window, so it has seen the very first key press: the
    // focus marks read it only once something has the focus.
    readonly property bool keyboardInUse: InputMode.keyboard

    // Cast the title bar's shadow (see RectBackground): a plain bar of the
    // same size, so the bar's own changes never redraw the shadow.
    Rectangle {
        id: statusBarShape
        anchors.fill: rectStatusBar
        color: Style.black
        visible: false
    }

    Rectangle {
        id: rectStatusBar
        objectName: "RectStatusBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Style.titleBarHeight
        color: Style.black
        border.width: 0
        z: 2

        // The window follows a drag of the left button. The system move starts
        // once the pointer has really moved with the button still down: a
        // move started from another button, or from a tap whose release has
        // already come, would never see its release and stick to the pointer.
        MouseArea {
            objectName: "RectStatusBarDrag"
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            property point pressedAt
            property bool dragging: false
            onPressed: (mouse) => {
                pressedAt = Qt.point(mouse.x, mouse.y)
                dragging = false
            }
            onPositionChanged: (mouse) => {
                if (dragging || !(mouse.buttons & Qt.LeftButton) || !(pressedButtons & Qt.LeftButton))
                    return
                if (Math.abs(mouse.x - pressedAt.x) >= Qt.styleHints.startDragDistance
                        || Math.abs(mouse.y - pressedAt.y) >= Qt.styleHints.startDragDistance) {
                    dragging = true
                    window.form.FormMouseDown()
                }
            }
            onReleased: dragging = false
            onCanceled: dragging = false
        }
        Text {
            objectName: "SkLabel27"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            x: 10
            width: 122
            height: Style.titleBarHeight
            verticalAlignment: Text.AlignVCenter
            text: "Quillmar"
            textFormat: Text.PlainText
            font: Style.titleBarText.font
            color: Style.titleBarText.color
        }
        Row {
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            TitleBarButton {
                objectName: "SkSvgMinimize"
                source: Style.icon.minimize
                accessibleName: "Minimizar"
                onClicked: window.form.SkSvgMinimizeClick()
            }
            TitleBarButton {
                objectName: "SkSvgFormResize"
                source: Style.icon.maximize
                accessibleName: window.form.Maximized ? "Restaurar" : "Maximizar"
                onClicked: window.form.SkSvgFormResizeClick()
            }
            TitleBarButton {
                objectName: "SkSvgCloseSistem"
                source: Style.icon.close
                accessibleName: "Fechar"
                onClicked: window.form.SkSvgCloseSistemClick()
            }
        }
    }

    Rectangle {
        id: rectBackground
        objectName: "RectBackground"
        anchors { left: parent.left; right: parent.right; top: rectStatusBar.bottom; bottom: bottomDock.top }
        color: Style.windowBackground
        border.color: Style.windowOutline
        border.width: 1

        // The title bar's shadow lies on the content, so the overlay placed
        // over the content covers it too.
        Shadow {
            source: statusBarShape
            z: 3
            style: Style.titleBarShadow
        }

        Rectangle {
            id: sideMenuShape
            anchors.fill: rectangle1
            color: Style.white
            visible: false
        }
        Shadow {
            source: sideMenuShape
            z: 1
            style: Style.sideMenuShadow
        }

        Rectangle {
            id: rectangle1
            objectName: "Rectangle1"
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 1 }
            width: Style.sideMenuWidth
            color: Style.white
            border.width: 0
            z: 2

            Item {
                id: rectangle7
                objectName: "Rectangle7"
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 113
                Image {
                    objectName: "Image1"
                    anchors.centerIn: parent
                    width: 120
                    height: 100
                    source: Style.picture.symbol
                    fillMode: Image.PreserveAspectFit
                    // Decoded at the drawn size: a plain downscale of the large
                    // picture would shimmer.
                    sourceSize.width: width * Screen.devicePixelRatio
                    sourceSize.height: height * Screen.devicePixelRatio
                    smooth: true
                }
                Rectangle {
                    objectName: "Line15"
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: Style.menuSeparatorHeight
                    color: Style.menuSeparator
                    opacity: Style.menuSeparatorOpacity
                }
            }

            Flickable {
                id: vertScrollBox1
                objectName: "VertScrollBox1"
                anchors { left: parent.left; right: parent.right; top: rectangle7.bottom; bottom: parent.bottom }
                contentHeight: Math.max(height, menuColumn.height + btnRelatorio.height + btnHelp.height + 25)
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: menuColumn
                    y: 15
                    width: parent.width
                    MenuButton {
                        objectName: "BtnHome"; width: parent.width; label: "Início"
                        onClicked: window.form.BtnHomeClick()
                    }
                    MenuButton {
                        objectName: "BtnTesteVelocidade"; width: parent.width; label: "Teste Internet"
                        onClicked: window.form.BtnTesteVelocidadeClick()
                    }
                    MenuButton {
                        objectName: "BtnInfosRede"; width: parent.width; label: "Informações de rede"
                        onClicked: window.form.BtnInfosRedeClick()
                    }
                    MenuButton {
                        objectName: "BtnOutrosTestes"; width: parent.width; label: "Outros Testes"
                        onClicked: window.form.BtnOutrosTestesClick()
                    }
                    MenuButton {
                        objectName: "BtnAjustes"; width: parent.width; label: "Ajustes"
                        onClicked: window.form.BtnAjustesClick()
                    }
                }
                MenuButton {
                    id: btnRelatorio
                    objectName: "BtnRelatorio"
                    width: parent.width
                    y: btnHelp.y - height
                    label: "Relatório"
                    separatorOnTop: true
                    onClicked: TReportView.BtnRelatorioClick()
                }
                MenuButton {
                    id: btnHelp
                    objectName: "BtnHelp"
                    width: parent.width
                    y: vertScrollBox1.contentHeight - height - 10
                    label: "Ajuda"
                    helpIcon: true
                    separatorOnTop: true
                    onClicked: window.form.BtnHelpClick()
                }
            }
        }

        Item {
            id: tabCon
            objectName: "TabCon"
            anchors { left: rectangle1.right; right: parent.right; top: parent.top; bottom: parent.bottom; rightMargin: 1; bottomMargin: 1; topMargin: 1 }
            clip: true

            readonly property var pages: [tabHome, tabSpeedTest, tabNetwork]

            function placePages() {
                for (let i = 0; i < pages.length; ++i) {
                    pages[i].x = 0
                    pages[i].visible = (i === window.form.TabConIndex)
                }
            }
            Component.onCompleted: placePages()
            onWidthChanged: if (!slide.running) placePages()

            Connections {
                target: window.form
                function onTabSlideRequested(from, to) {
                    const outgoing = tabCon.pages[from]
                    const incoming = tabCon.pages[to]
                    const dir = to > from ? -1 : 1
                    incoming.x = -dir * tabCon.width
                    incoming.visible = true
                    slideOut.target = outgoing
                    slideOut.to = dir * tabCon.width
                    slideIn.target = incoming
                    slide.outgoing = outgoing
                    slide.start()
                }
                // A page change without a slide (the window hidden) is placed
                // at once; with a slide, once it has ended.
                function onTabConIndexChanged() {
                    if (!slide.running && !window.form.Sliding)
                        tabCon.placePages()
                }
                function onSlidingChanged() {
                    if (!slide.running && !window.form.Sliding)
                        tabCon.placePages()
                }
            }
            ParallelAnimation {
                id: slide
                property Item outgoing
                NumberAnimation { id: slideOut; property: "x"; duration: window.form.SlideDuration; easing.type: Easing.Linear }
                NumberAnimation { id: slideIn; property: "x"; to: 0; duration: window.form.SlideDuration; easing.type: Easing.Linear }
                onFinished: {
                    if (outgoing) outgoing.visible = false
                    window.form.TabSlideFinished()
                }
            }

            // Each page is a pane of its own to assistive technology, so what
            // is built in it later, and its showing and hiding, reach a
            // screen reader's view of the window.
            PageHome {
                id: tabHome
                objectName: "TabHome"
                Accessible.role: Accessible.Pane
                Accessible.name: "Início"
                form: window.form
                width: tabCon.width
                height: tabCon.height
            }
            // The pages behind the home page are built after the window's
            // first frame, a slice at a time; needed before, at once. (An
            // inline Component sees this file's ids; the linter cannot tell.)
            Loader {
                id: tabSpeedTest
                objectName: "TabSpeedTest"
                Accessible.role: Accessible.Pane
                Accessible.name: "Teste Internet"
                width: tabCon.width
                height: tabCon.height
                active: window.form.FrameShown || window.form.PagesNeeded
                asynchronous: !window.form.PagesNeeded
                sourceComponent: Component {
                    PageSpeedTest { form: window.form } // qmllint disable unqualified
                }
            }
            Loader {
                id: tabNetwork
                objectName: "TabNetwork"
                Accessible.role: Accessible.Pane
                Accessible.name: "Ferramentas de rede"
                width: tabCon.width
                height: tabCon.height
                active: window.form.FrameShown || window.form.PagesNeeded
                asynchronous: !window.form.PagesNeeded
                sourceComponent: Component {
                    PageNetwork { form: window.form } // qmllint disable unqualified
                }
            }
        }

        ReportOverlay {
            anchors.fill: parent
        }
    }

    // Bars docked along the bottom edge (the discreet messages), the newest
    // outermost; the content above gives way to them.
    Column {
        id: bottomDock
        objectName: "BottomDock"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        spacing: 0
        z: 3
    }

    TransientMessages {
        host: window.form.Messages
        layer: window.contentItem
        dock: bottomDock
    }

    // What the window says without moving the focus: the transient
    // messages, a command's closing line, the end of a replay.
    Announcer {
        id: announcer
    }
    Connections {
        target: window.form.Messages
        function onDiscreetMessageRequested(id: int, text: string) { announcer.say(text) }
        function onToastRequested(id: int, text: string) { announcer.say(text) }
    }
    Connections {
        target: window.form
        function onAnnouncementRequested(text: string) { announcer.say(text) }
    }
}
