import QtQuick
import QtQuick.Templates as T
import Quillmar

// "Relatório do atendimento": the report over the main window's content, in
// the elevated-command overlay's card, backdrop and close icon.
FocusScope {
    id: overlay
    objectName: "LayRelatorio"
    visible: TReportView.Shown
    z: 1000
    Accessible.role: Accessible.Dialog
    Accessible.name: "Relatório do atendimento"

    // Opened, the keyboard starts on "Copiar" (on the text while the
    // verdict is still being taken, then on "Copiar"); closed, it goes back.
    property Item returnFocus: null
    property bool copyWaitsForVerdict: false
    onVisibleChanged: {
        if (visible) {
            returnFocus = Window.window ? Window.window.activeFocusItem : null
            focusCopyLater.restart()
        } else {
            const target = returnFocus
            returnFocus = null
            if (target && target.visible)
                target.forceActiveFocus()
        }
    }
    Keys.onEscapePressed: TReportView.SkSvgCloseClick()
    // Once the overlay has been laid out.
    Timer {
        id: focusCopyLater
        interval: 0
        onTriggered: {
            if (!overlay.visible)
                return
            overlay.copyWaitsForVerdict = !btnCopiar.enabled
            if (btnCopiar.enabled)
                btnCopiar.forceActiveFocus()
            else
                memo.forceActiveFocus()
        }
    }
    Timer {
        id: focusCopyAfterVerdict
        interval: 0
        onTriggered: if (overlay.visible && memo.activeFocus && btnCopiar.enabled) btnCopiar.forceActiveFocus()
    }
    Connections {
        target: TReportView
        function onTextChanged() {
            if (overlay.copyWaitsForVerdict && !TReportView.Preparing) {
                overlay.copyWaitsForVerdict = false
                // Once the buttons have been enabled.
                focusCopyAfterVerdict.restart()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Style.overlayBackdrop
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            preventStealing: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Shadow {
        source: card
        cornerRadius: card.radius
        style: Style.overlayCardShadow
    }

    Rectangle {
        id: card
        objectName: "RectCountainerRelatorio"
        anchors.centerIn: parent
        width: 652
        height: 561
        radius: Style.overlayCardRadius
        color: Style.white

        Item {
            id: titleRow
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 73
            Text {
                objectName: "SkLblRelatorioTitle"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                anchors { left: parent.left; leftMargin: 20; right: close.left; verticalCenter: parent.verticalCenter }
                text: "Relatório do atendimento"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Style.overlayTitleText.font
                color: Style.overlayTitleText.color
            }
            SvgIcon {
                id: close
                objectName: "SkSvgCloseRelatorio"
                anchors { right: parent.right; top: parent.top }
                width: 67
                height: 73
                wrapMode: SvgIcon.OriginalCenter
                source: Style.icon.closeLarge
                overrideColor: Style.overlayClose
                acceptsClicks: true
                activeFocusOnTab: true
                KeyNavigation.tab: btnCopiar
                KeyNavigation.backtab: memo
                Accessible.role: Accessible.Button
                Accessible.name: "Fechar"
                Accessible.focusable: true
                Accessible.onPressAction: TReportView.SkSvgCloseClick()
                Keys.onReturnPressed: TReportView.SkSvgCloseClick()
                Keys.onEnterPressed: TReportView.SkSvgCloseClick()
                Keys.onSpacePressed: TReportView.SkSvgCloseClick()
                onClicked: TReportView.SkSvgCloseClick()

                HoverHandler { id: closeHover; cursorShape: Qt.PointingHandCursor }
                Rectangle {
                    anchors.centerIn: parent
                    width: 40
                    height: 40
                    radius: Style.codePanelRadius
                    visible: close.activeFocus || closeHover.hovered
                    color: Style.overlayClose
                    opacity: close.activeFocus ? 0.2 : 0.1
                }
                // Keyboard focus: an outline in the cross's grey, 7:1
                // against the white card.
                Rectangle {
                    anchors.centerIn: parent
                    width: 44
                    height: 44
                    radius: Style.codePanelRadius
                    visible: close.activeFocus
                    color: "transparent"
                    border.width: 2
                    border.color: Style.overlayClose
                }
            }
        }

        Rectangle {
            objectName: "RectRelatorioPanel"
            anchors { left: parent.left; right: parent.right; top: titleRow.bottom; bottom: parent.bottom; margins: 20; topMargin: 0 }
            color: Style.codePanel
            border.color: Style.codePanelOutline
            border.width: 1
            radius: Style.codePanelRadius

            Row {
                id: bar
                anchors { right: parent.right; top: parent.top }
                height: 33
                ReportPanelButton {
                    id: btnCopiar
                    objectName: "BtnCopiarRelatorio"
                    width: 110
                    label: "Copiar"
                    glyph: Style.icon.copy
                    // Nothing to copy until the verdict is in.
                    enabled: !TReportView.Preparing
                    KeyNavigation.tab: btnSalvar
                    KeyNavigation.backtab: close
                    onClicked: TReportView.BtnCopiarClick()
                }
                ReportPanelButton {
                    id: btnSalvar
                    objectName: "BtnSalvarRelatorio"
                    width: 120
                    label: "Salvar..."
                    glyph: Style.icon.save
                    enabled: !TReportView.Preparing
                    KeyNavigation.tab: memo
                    KeyNavigation.backtab: btnCopiar
                    onClicked: TReportView.BtnSalvarClick()
                }
            }

            MemoScrollView {
                id: scroll
                anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom; leftMargin: 10; rightMargin: 10; bottomMargin: 10 }
                frame: 1
                background: Rectangle {
                    color: Style.white
                    border.width: 1
                    border.color: memo.activeFocus ? Style.memoFrameFocus : Style.memoFrame
                }
                T.TextArea {
                    id: memo
                    objectName: "MemoRelatorio"
                    // Sized by the text as laid out in the view's width, so the view
                    // scrolls only what does not fit.
                    implicitWidth: contentWidth + leftPadding + rightPadding
                    implicitHeight: contentHeight + topPadding + bottomPadding
                    text: TReportView.Text
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    readOnly: true
                    selectByMouse: true
                    padding: 4
                    leftPadding: 8
                    font: Style.overlayCodeText.font
                    color: Style.overlayCodeText.color
                    selectionColor: Style.memoFrameFocus
                    selectedTextColor: Style.white
                    background: null
                    Keys.priority: Keys.BeforeItem
                    Keys.onTabPressed: close.forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: btnSalvar.forceActiveFocus(Qt.BacktabFocusReason)
                    Accessible.name: "Relatório do atendimento"
                }
            }
        }
    }
}
