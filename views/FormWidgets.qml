import QtQuick
import QtQuick.Templates as T
import Quillmar

// Host of the elevated-command overlay. The window itself is never shown; the
// overlay `LayAvisoCMD` is moved into the window named by the controller and
// back into `LaySlotAvisoCMD`.
Window {
    id: host
    required property TFormWidgets form
    objectName: "FormWidgets"
    title: "FormWidgets"
    width: 939
    height: 709
    visible: false

    Item {
        id: laySlotAvisoCMD
        objectName: "LaySlotAvisoCMD"
        x: 8
        y: 24
        width: 913
        height: 665
    }

    FocusScope {
        id: layAvisoCMD
        objectName: "LayAvisoCMD"
        // Over the host window's content below its title bar when shown.
        readonly property FormMain shownInMain: host.form.AvisoCMDHost as FormMain
        readonly property Item shownIn: host.form.AvisoCMDHost
                                        ? (shownInMain ? shownInMain.contentArea : host.form.AvisoCMDHost.contentItem)
                                        : null
        parent: shownIn ? shownIn : laySlotAvisoCMD
        anchors.fill: parent
        z: 1000
        Accessible.role: Accessible.Dialog
        Accessible.name: "Atenção: Execução de Comando Especial"

        // While shown the keyboard stays in the overlay, starting on the copy
        // button; closed, it goes back to where it was.
        property Item returnFocus: null
        // False where the system has no equivalent: a sentence stands in the
        // script's place and there is nothing to copy.
        readonly property bool hasScript: host.form.NoEquivalent === ""
        onShownInChanged: {
            if (shownIn) {
                returnFocus = host.form.AvisoCMDHost.activeFocusItem
                focusCopyLater.start()
            } else {
                const target = returnFocus
                returnFocus = null
                if (target && target.visible)
                    target.forceActiveFocus()
            }
        }
        Keys.onEscapePressed: host.form.SkSvgCloseClick()
        // Once the overlay has settled in its new window.
        Timer {
            id: focusCopyLater
            interval: 0
            onTriggered: {
                if (!layAvisoCMD.shownIn)
                    return
                if (layAvisoCMD.hasScript)
                    btnCopyCode.forceActiveFocus()
                else
                    skSvgClose.forceActiveFocus()
            }
        }

        Rectangle {
            id: rectBackgroundAviso
            objectName: "RectBackgroundAviso"
            anchors.fill: parent
            color: Style.overlayBackdrop
            border.width: 0

            // Takes every pointer event in its area: nothing underneath reacts.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                hoverEnabled: true
                preventStealing: true
                onWheel: (wheel) => wheel.accepted = true
            }
        }

        Shadow {
            source: rectCountainerAviso
            cornerRadius: rectCountainerAviso.radius
            style: Style.overlayCardShadow
        }

        Rectangle {
            id: rectCountainerAviso
            objectName: "RectCountainerAviso"
            anchors.centerIn: parent
            width: 652
            height: 561
            radius: Style.overlayCardRadius
            color: Style.white
            border.width: 0

            Column {
                id: cardTop
                anchors { left: parent.left; right: parent.right; top: parent.top }

                Item {
                    id: layout1
                    objectName: "Layout1"
                    width: parent.width
                    height: 73

                    // Top margin 10, bottom margin -10: as high as the row,
                    // 10 lower.
                    LottieItem {
                        id: skAnimatedImage1
                        objectName: "SkAnimatedImage1"
                        x: 0
                        y: 10
                        width: 81
                        height: 73
                        source: Style.lottie.exclamation
                        fillMode: LottieItem.Stretch
                        loop: true
                        running: layAvisoCMD.shownIn !== null
                    }

                    Item {
                        id: skLblMsgObsCmd
                        objectName: "SkLblMsgObsCmd"
                        anchors { left: skAnimatedImage1.right; leftMargin: -5; right: parent.right; top: parent.top; bottom: parent.bottom }
                        Accessible.role: Accessible.Heading
                        Accessible.name: titleLead.text + titleRest.text

                        // Two runs on one baseline.
                        Text {
                            id: titleLead
                            objectName: "SkLblMsgObsCmdLead"
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Atenção: "
                            textFormat: Text.PlainText
                            font: Style.overlayTitleLeadText.font
                            color: Style.overlayTitleLeadText.color
                        }
                        Text {
                            id: titleRest
                            objectName: "SkLblMsgObsCmdTitle"
                            anchors { left: titleLead.right; baseline: titleLead.baseline; right: skSvgClose.left }
                            text: "Execução de Comando Especial"
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Style.overlayTitleText.font
                            color: Style.overlayTitleText.color
                        }

                        SvgIcon {
                            id: skSvgClose
                            objectName: "SkSvgClose"
                            anchors { right: parent.right; top: parent.top }
                            width: 67
                            height: 73
                            wrapMode: SvgIcon.OriginalCenter
                            source: Style.icon.closeLarge
                            overrideColor: Style.overlayClose
                            acceptsClicks: true
                            activeFocusOnTab: true
                            KeyNavigation.tab: layAvisoCMD.hasScript ? btnCopyCode as Item : skSvgClose as Item
                            KeyNavigation.backtab: layAvisoCMD.hasScript ? memoCode as Item : skSvgClose as Item
                            Accessible.role: Accessible.Button
                            Accessible.name: "Fechar"
                            Accessible.focusable: true
                            Accessible.onPressAction: host.form.SkSvgCloseClick()
                            Keys.onReturnPressed: host.form.SkSvgCloseClick()
                            Keys.onEnterPressed: host.form.SkSvgCloseClick()
                            Keys.onSpacePressed: host.form.SkSvgCloseClick()
                            onClicked: host.form.SkSvgCloseClick()

                            HoverHandler { id: closeHover; cursorShape: Qt.PointingHandCursor }
                            // Hover and keyboard focus: a soft wash round the cross.
                            Rectangle {
                                anchors.centerIn: parent
                                width: 40
                                height: 40
                                radius: Style.codePanelRadius
                                visible: skSvgClose.activeFocus || closeHover.hovered
                                color: Style.overlayClose
                                opacity: skSvgClose.activeFocus ? 0.2 : 0.1
                            }
                            // Keyboard focus: an outline in the cross's grey,
                            // 7:1 against the white card.
                            Rectangle {
                                anchors.centerIn: parent
                                width: 44
                                height: 44
                                radius: Style.codePanelRadius
                                visible: skSvgClose.activeFocus
                                color: "transparent"
                                border.width: 2
                                border.color: Style.overlayClose
                            }
                        }
                    }
                }

                Item { width: 1; height: 15 }
                Text {
                    id: skLabel49
                    objectName: "SkLabel49"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    x: 15
                    width: parent.width - 30
                    height: 57
                    wrapMode: Text.WordWrap
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: host.form.GuideWarning
                    font: Style.overlayWarningText.font
                    color: Style.overlayWarningText.color
                }
                Item { width: 1; height: 15 }

                Text {
                    objectName: "SkLabel1"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    x: 10
                    width: parent.width - 20
                    height: 21
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: host.form.GuideStepTitle
                    font: Style.overlayStepText.font
                    color: Style.overlayStepText.color
                }

                Item { width: 1; height: 5 }
                Text {
                    objectName: "SkLabel2"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    x: 30
                    width: parent.width - 40
                    height: 34
                    wrapMode: Text.WordWrap
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: host.form.GuideOpenStep
                    font: Style.overlayBulletText.font
                    color: Style.overlayBulletText.color
                }

                Item { width: 1; height: 5 }
                Text {
                    objectName: "SkLabel3"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    x: 30
                    width: parent.width - 40
                    height: 34
                    wrapMode: Text.WordWrap
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: host.form.GuideConfirmStep
                    font: Style.overlayBulletText.font
                    color: Style.overlayBulletText.color
                }
            }

            Rectangle {
                id: rectangle1
                objectName: "Rectangle1"
                anchors { left: parent.left; right: parent.right; top: cardTop.bottom; bottom: parent.bottom; margins: 20 }
                color: Style.codePanel
                border.color: Style.codePanelOutline
                border.width: 1
                radius: Style.codePanelRadius

                Item {
                    id: layout2
                    objectName: "Layout2"
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    height: 33

                    T.Button {
                        id: btnCopyCode
                        objectName: "BtnCopyCode"
                        anchors { right: parent.right; top: parent.top }
                        width: 139
                        height: 33
                        visible: layAvisoCMD.hasScript
                        padding: 0
                        horizontalPadding: 2
                        flat: true
                        text: ""
                        focus: true
                        focusPolicy: Qt.StrongFocus
                        KeyNavigation.tab: memoCode
                        KeyNavigation.backtab: skSvgClose
                        Accessible.role: Accessible.Button
                        Accessible.name: "Copiar código"
                        Accessible.onPressAction: btnCopyCode.clicked()
                        // Space is the button's own key; Enter works it too.
                        Keys.onReturnPressed: btnCopyCode.clicked()
                        Keys.onEnterPressed: btnCopyCode.clicked()

                        background: Item {
                            // Keyboard focus: a white outline inside the face.
                            Rectangle {
                                anchors { fill: parent; margins: 2 }
                                radius: Style.codePanelRadius
                                visible: btnCopyCode.visualFocus
                                color: Style.codePanel
                                border.color: Style.white
                                border.width: 1
                            }
                            // Hover and press: a light wash on the grey panel.
                            Rectangle {
                                anchors.fill: parent
                                radius: Style.codePanelRadius
                                visible: btnCopyCode.hovered || btnCopyCode.down
                                color: Style.white
                                opacity: btnCopyCode.down ? 0.2 : 0.1
                            }
                        }
                        contentItem: Item {
                            Text {
                                objectName: "SkLabel4"
                                anchors { right: parent.right; rightMargin: 10; top: parent.top; bottom: parent.bottom }
                                verticalAlignment: Text.AlignVCenter
                                text: "Copiar código"
                                textFormat: Text.PlainText
                                font: Style.copyCodeText.font
                                color: Style.copyCodeText.color
                                // The glyph's 33 x 33 cell starts 35 left of the text.
                                SvgIcon {
                                    x: -35
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 33
                                    height: 33
                                    wrapMode: SvgIcon.OriginalCenter
                                    source: Style.icon.copy
                                    overrideColor: Style.copyCodeText.color
                                }
                            }
                        }
                        onClicked: host.form.BtnCopyCodeClick()
                    }
                }

                // Where the system has no equivalent: the one sentence that
                // says so, on the script panel's white face.
                Rectangle {
                    anchors { left: parent.left; right: parent.right; top: layout2.bottom; bottom: parent.bottom; leftMargin: 10; rightMargin: 10; bottomMargin: 10 }
                    visible: !layAvisoCMD.hasScript
                    color: Style.white
                    border.width: 1
                    border.color: Style.memoFrame
                    Text {
                        objectName: "SkLblSemEquivalente"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        anchors { fill: parent; margins: 20 }
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        text: host.form.NoEquivalent
                        font: Style.overlayStepText.font
                        color: Style.overlayStepText.color
                    }
                }

                MemoScrollView {
                    id: codeScroll
                    visible: layAvisoCMD.hasScript
                    anchors { left: parent.left; right: parent.right; top: layout2.bottom; bottom: parent.bottom; leftMargin: 10; rightMargin: 10; bottomMargin: 10 }
                    frame: 1
                    // The desktop's plain memo: white with a thin frame, blue
                    // while it has the keyboard.
                    background: Rectangle {
                        color: Style.white
                        border.width: 1
                        border.color: memoCode.activeFocus ? Style.memoFrameFocus : Style.memoFrame
                    }

                    T.TextArea {
                        id: memoCode
                        objectName: "MemoCode"
                        // Sized by the text as laid out in the view's width, so the view
                        // scrolls only what does not fit.
                        implicitWidth: contentWidth + leftPadding + rightPadding
                        implicitHeight: contentHeight + topPadding + bottomPadding
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        readOnly: false
                        selectByMouse: true
                        padding: 4
                        leftPadding: 8
                        font: Style.overlayCodeText.font
                        color: Style.overlayCodeText.color
                        selectionColor: Style.memoFrameFocus
                        selectedTextColor: Style.white
                        background: null
                        // Tab leaves the script rather than typing into it.
                        Keys.priority: Keys.BeforeItem
                        Keys.onTabPressed: skSvgClose.forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: btnCopyCode.forceActiveFocus(Qt.BacktabFocusReason)
                        Accessible.name: host.form.GuideScriptPanelName
                        Component.onCompleted: host.form.MemoCode.Attach(textDocument)
                    }
                }
            }
        }
    }
}
