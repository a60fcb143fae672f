pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Quillmar

// Network-tools page: identity header, sub-menus, banner and output panel.
Item {
    id: page
    required property TFormMain form

    RowLayout {
        id: gridPanelLayout1
        objectName: "GridPanelLayout1"
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 15 }
        height: 110
        spacing: 0

        readonly property real valueRoom: Math.max(cellNamePC.valueHeight, cellUser.valueHeight, cellSystem.valueHeight)

        HeaderCell {
            id: cellNamePC
            column: 0
            valueRoom: gridPanelLayout1.valueRoom
            labelName: "SkblNamePC"
            value: page.form.SkblNamePC
            caption: "Nome do Dispositivo"
            icon: Style.icon.device
        }
        HeaderCell {
            id: cellUser
            column: 1
            valueRoom: gridPanelLayout1.valueRoom
            labelName: "SklblNomeUser"
            value: page.form.SklblNomeUser
            caption: "Nome de Usúario"
            icon: Style.icon.user
        }
        HeaderCell {
            id: cellSystem
            column: 2
            valueRoom: gridPanelLayout1.valueRoom
            labelName: "SkLblSO2"
            value: page.form.SkLblSO2
            caption: "Sistema OS"
            icon: Style.icon.system
            wraps: true
        }
    }

    // A half-unit line: one pixel at half coverage.
    Rectangle {
        id: line21
        objectName: "Line21"
        anchors { left: parent.left; right: parent.right; top: gridPanelLayout1.bottom }
        height: 1
        color: Style.pageSeparator
        opacity: Style.pageSeparatorOpacity
    }

    // ---- the sub-menu panel ------------------------------------------------

    Shadow {
        source: rectangle5
        style: Style.subMenuShadow
    }

    Rectangle {
        id: rectangle5
        objectName: "Rectangle5"
        anchors { left: parent.left; top: line21.bottom; bottom: parent.bottom; margins: Style.panelMargin }
        width: 242
        color: Style.white
        border.width: 0

        StackLayout {
            id: tabConSubMenu
            objectName: "TabConSubMenu"
            anchors.fill: parent
            currentIndex: page.form.TabConSubMenuIndex

            Column {
                objectName: "TabInfo"
                MenuButton {
                    objectName: "BtnDataNetwork"; width: parent.width; label: "Interfaces"
                    onClicked: page.form.BtnDataNetworkClick()
                }
                MenuButton {
                    objectName: "BtnTabelaEndereco"; width: parent.width; label: "Tabela de endereços ARP"
                    onClicked: page.form.BtnTabelaEnderecoClick()
                }
            }
            Column {
                objectName: "TabOutrosTestes"
                MenuButton {
                    objectName: "BtnTestPing"; width: parent.width; label: "Testes de PING AMAZON"
                    onClicked: page.form.BtnTestPingClick()
                }
                MenuButton {
                    objectName: "BtnNoDestino"; width: parent.width; label: "Contagem de nós ate o destino"
                    onClicked: page.form.BtnNoDestinoClick()
                }
                MenuButton {
                    objectName: "BtnTesteWMI"; width: parent.width; label: "Testes do Repositório WMI "
                    onClicked: page.form.BtnTesteWMIClick()
                }
                MenuButton {
                    objectName: "BtnQualidadeConexao"; width: parent.width; label: "Qualidade da conexão"
                    onClicked: page.form.BtnQualidadeConexaoClick()
                }
            }
            Column {
                objectName: "TabAjustes"
                MenuButton {
                    objectName: "BtnTrocaIP"; width: parent.width; label: "Trocar IP por um proximo livre"
                    onClicked: page.form.BtnTrocaIPClick()
                }
                MenuButton {
                    objectName: "BtnRepararWMI"; width: parent.width; label: "Reparar o Repositorio WMI"
                    onClicked: page.form.BtnRepararWMIClick()
                }
                MenuButton {
                    objectName: "BtnRedefinirIP"; width: parent.width; label: "Redefinir Pilha TCP/IP"
                    onClicked: page.form.BtnRedefinirIPClick()
                }
                MenuButton {
                    objectName: "BtnLimparCacheDNS"; width: parent.width; label: "Limpar o cache DNS"
                    onClicked: page.form.BtnLimparCacheDNSClick()
                }
                MenuButton {
                    objectName: "BtnRedefinirNetBios"; width: parent.width; label: "Redefinir Netbios,  IP e Catálogo"
                    onClicked: page.form.BtnRedefinirNetBiosClick()
                }
                MenuButton {
                    objectName: "BtnResetarRede"; width: parent.width; label: "Resetar componentes de rede"
                    onClicked: page.form.BtnResetarRedeClick()
                }
                MenuButton {
                    objectName: "BtnValidarWindows"; width: parent.width; label: "Validar e restaurar arquivos do Windows"
                    onClicked: page.form.BtnValidarWindowsClick()
                }
                MenuButton {
                    objectName: "BtnRestaurarUpdate"; width: parent.width; label: "Restaura o Windows Update"
                    onClicked: page.form.BtnRestaurarUpdateClick()
                }
            }
        }
    }

    // ---- the banner --------------------------------------------------------

    Rectangle {
        id: rectangle4
        objectName: "Rectangle4"
        // Beside the sub-menu panel, clear of its 10 margin.
        anchors { left: rectangle5.right; leftMargin: Style.panelMargin; right: parent.right; top: line21.bottom; topMargin: Style.panelMargin }
        height: 48
        color: Style.banner

        // The ring sits in a cell like the menu entries' rings, with the
        // pulsing mark inside it.
        Item {
            id: bannerCell
            x: Style.menuCellInset
            width: Style.menuCellWidth
            height: parent.height
            SvgIcon {
                anchors.fill: parent
                wrapMode: SvgIcon.OriginalCenter
                source: Style.icon.ringSmall
                overrideColor: Style.white
            }
            LottieItem {
                objectName: "SkAnimatedImage2"
                anchors.centerIn: parent
                width: 13
                height: 16
                source: Style.lottie.pulseMark
                fillMode: LottieItem.Fit
                loop: true
                running: true
            }
        }
        Text {
            objectName: "SkLblMsgObsCmd"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            anchors { left: bannerCell.right; leftMargin: Style.menuTextGap; right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            text: "Verifique os detalhes dos resultados no botão ajuda."
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Style.bannerText.font
            color: Style.bannerText.color
        }
    }

    // ---- the output panel and the processing card ------------------------

    Item {
        id: layout5
        objectName: "Layout5"
        anchors { left: rectangle4.left; right: parent.right; top: rectangle4.bottom; bottom: parent.bottom }

        // A text area builds and draws its whole text on every change, even
        // hidden; past this many lines or characters the panel keeps its lines in a list,
        // the text area leaves the scene and a view that builds only the rows
        // on screen shows them, so a flood of output never stalls the window.
        readonly property int longOutputLines: 1000
        readonly property int longOutputCharacters: 65536
        readonly property bool longOutput: page.form.MemoResultCMD.LongOutput
        property Item memoHome: null
        onLongOutputChanged: {
            if (longOutput) {
                memoHome = memoResultCMD.parent
                memoResultCMD.parent = null
            } else if (memoHome) {
                memoResultCMD.parent = memoHome
            }
        }

        TOutputLinesModel {
            id: outputLines
            memo: page.form.MemoResultCMD
            // Assistive technology reads the whole output through the view.
            view: memoLongOutput
        }

        // Where the panel's text goes: margins left 5, top 15 and right 15,
        // above the processing card while it shows.
        Item {
            id: memoArea
            anchors {
                left: parent.left; leftMargin: 5
                right: parent.right; rightMargin: 15
                top: parent.top; topMargin: 15
                bottom: rectProcessando.visible ? rectProcessando.top : parent.bottom
            }
        }

        // The scroll bar takes its own room, as the desktop's memos do.
        MemoScrollView {
            id: memoScroll
            anchors.fill: memoArea
            visible: !layout5.longOutput
            background: null

            T.TextArea {
                id: memoResultCMD
                objectName: "MemoResultCMD"
                // Sized by the text as laid out in the view's width, so the view
                // scrolls only what does not fit.
                implicitWidth: contentWidth + leftPadding + rightPadding
                implicitHeight: contentHeight + topPadding + bottomPadding
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                // Output to read: selectable and copyable, never typed into.
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                cursorVisible: activeFocus
                leftPadding: 2
                topPadding: 2
                bottomPadding: 2
                rightPadding: 10
                selectionColor: Style.selection
                selectedTextColor: Style.outputText.color
                color: Style.outputText.color
                font: Style.outputText.font
                background: null
                Accessible.name: "Resultado do comando"
                Accessible.readOnly: true
                // Tab and Shift+Tab move on, as from any other control.
                Keys.priority: Keys.BeforeItem
                Keys.onTabPressed: {
                    const next = memoResultCMD.nextItemInFocusChain(true)
                    if (next)
                        next.forceActiveFocus(Qt.TabFocusReason)
                }
                Keys.onBacktabPressed: {
                    const previous = memoResultCMD.nextItemInFocusChain(false)
                    if (previous)
                        previous.forceActiveFocus(Qt.BacktabFocusReason)
                }
                Component.onCompleted: {
                    page.form.MemoResultCMD.Attach(textDocument)
                    page.form.MemoResultCMD.LongOutputLines = layout5.longOutputLines
                    page.form.MemoResultCMD.LongOutputCharacters = layout5.longOutputCharacters
                }
            }
        }

        // Long output, shown through a view that builds only the rows on
        // screen. It is read-only but works like the text area for reading:
        // drag or Shift+click to select, Shift with the arrows, Home, End and
        // the page keys to extend, Ctrl+A for everything, Ctrl+C to copy.
        ListView {
            id: memoLongOutput
            objectName: "MemoResultCMDLongOutput"
            anchors.fill: memoArea
            anchors.topMargin: droppedNote.visible ? droppedNote.height : 0
            visible: layout5.longOutput
            model: layout5.longOutput ? outputLines : null
            clip: true
            // A drag selects text rather than moving the view.
            interactive: false
            boundsBehavior: Flickable.StopAtBounds
            topMargin: 2
            bottomMargin: 2
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: "Resultado do comando"
            Accessible.readOnly: true
            T.ScrollBar.vertical: MemoScrollBar {
                parent: memoLongOutput
                x: memoLongOutput.width - width
                y: 0
                height: memoLongOutput.height
            }

            // The row and column under a point of the view; above the first
            // row is its start, below the last its end.
            function positionAt(px, py) {
                const count = outputLines.count
                if (count === 0)
                    return { row: 0, column: 0 }
                const y = contentY + Math.max(0, Math.min(py, height - 1))
                let row = indexAt(0, y)
                if (row < 0) {
                    if (y < originY + topMargin)
                        return { row: 0, column: 0 }
                    if (y >= originY + contentHeight - bottomMargin)
                        return { row: count - 1, column: outputLines.lineLength(count - 1) }
                    row = indexAt(0, y + 1)
                    if (row < 0)
                        return { row: count - 1, column: outputLines.lineLength(count - 1) }
                }
                const item = itemAtIndex(row)
                if (!item)
                    return { row: row, column: 0 }
                return { row: row, column: item.positionAt(px - item.x, y - item.y) }
            }

            // Moves the selection's cursor by a visual line (up or down),
            // within a row while it wraps, else onto the next row.
            function cursorByLine(direction, keepAnchor) {
                const row = outputLines.cursorRow
                const item = itemAtIndex(row)
                if (!item) {
                    outputLines.moveCursor(row + direction, 0, keepAnchor)
                    positionViewAtIndex(outputLines.cursorRow, ListView.Contain)
                    return
                }
                const r = item.positionToRectangle(outputLines.cursorColumn)
                const y = direction < 0 ? r.y - 1 : r.y + r.height + 1
                if (y >= 0 && y < item.height) {
                    outputLines.moveCursor(row, item.positionAt(r.x, y), keepAnchor)
                } else {
                    const next = row + direction
                    if (next < 0 || next >= outputLines.count) {
                        outputLines.moveCursor(next < 0 ? 0 : row, next < 0 ? 0 : outputLines.lineLength(row), keepAnchor)
                    } else {
                        positionViewAtIndex(next, ListView.Contain)
                        const target = itemAtIndex(next)
                        const ty = direction < 0 ? (target ? target.height - 2 : 0) : 1
                        outputLines.moveCursor(next, target ? target.positionAt(r.x, ty) : 0, keepAnchor)
                    }
                }
                positionViewAtIndex(outputLines.cursorRow, ListView.Contain)
            }

            function cursorTo(row, column, keepAnchor) {
                outputLines.moveCursor(row, column, keepAnchor)
                positionViewAtIndex(outputLines.cursorRow, ListView.Contain)
            }

            Keys.onPressed: (event) => {
                const shift = (event.modifiers & Qt.ShiftModifier) !== 0
                const control = (event.modifiers & Qt.ControlModifier) !== 0
                const row = outputLines.cursorRow
                const column = outputLines.cursorColumn
                const last = outputLines.count - 1
                if (event.matches(StandardKey.SelectAll)) {
                    outputLines.selectAll()
                } else if (event.matches(StandardKey.Copy) || (control && event.key === Qt.Key_Insert)) {
                    outputLines.copy()
                } else if (event.key === Qt.Key_Left) {
                    if (column > 0) cursorTo(row, column - 1, shift)
                    else if (row > 0) cursorTo(row - 1, outputLines.lineLength(row - 1), shift)
                } else if (event.key === Qt.Key_Right) {
                    if (column < outputLines.lineLength(row)) cursorTo(row, column + 1, shift)
                    else if (row < last) cursorTo(row + 1, 0, shift)
                } else if (event.key === Qt.Key_Up) {
                    cursorByLine(-1, shift)
                } else if (event.key === Qt.Key_Down) {
                    cursorByLine(1, shift)
                } else if (event.key === Qt.Key_Home) {
                    cursorTo(control ? 0 : row, 0, shift)
                } else if (event.key === Qt.Key_End) {
                    cursorTo(control ? last : row, control ? outputLines.lineLength(last) : outputLines.lineLength(row), shift)
                } else if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                    const rowsOnScreen = Math.max(1, indexAt(0, contentY + height - 1) - indexAt(0, contentY + 1))
                    const target = event.key === Qt.Key_PageUp ? row - rowsOnScreen : row + rowsOnScreen
                    cursorTo(target, event.key === Qt.Key_PageUp ? 0 : outputLines.lineLength(Math.min(target, last)), shift)
                } else {
                    return
                }
                event.accepted = true
            }

            MouseArea {
                id: longOutputMouse
                anchors.fill: parent
                // The scroll bar keeps its own clicks.
                anchors.rightMargin: Style.scrollBarSize
                acceptedButtons: Qt.LeftButton
                cursorShape: Qt.IBeamCursor
                property real lastX: 0
                property real lastY: 0

                function extendTo(px, py) {
                    const p = memoLongOutput.positionAt(px, py)
                    outputLines.moveCursor(p.row, p.column, true)
                }
                onPressed: (mouse) => {
                    memoLongOutput.forceActiveFocus(Qt.MouseFocusReason)
                    const p = memoLongOutput.positionAt(mouse.x, mouse.y)
                    outputLines.moveCursor(p.row, p.column, (mouse.modifiers & Qt.ShiftModifier) !== 0)
                    lastX = mouse.x
                    lastY = mouse.y
                }
                onPositionChanged: (mouse) => {
                    lastX = mouse.x
                    lastY = mouse.y
                    extendTo(mouse.x, mouse.y)
                }
                onDoubleClicked: (mouse) => {
                    // The word under the pointer.
                    const p = memoLongOutput.positionAt(mouse.x, mouse.y)
                    const text = outputLines.data(outputLines.index(p.row, 0)) || ""
                    let from = p.column
                    let to = p.column
                    const word = /[^\s]/
                    while (from > 0 && word.test(text[from - 1])) --from
                    while (to < text.length && word.test(text[to])) ++to
                    outputLines.select(p.row, from, p.row, to)
                }
                onWheel: (wheel) => {
                    const view = memoLongOutput
                    const top = view.originY - view.topMargin
                    const bottom = Math.max(top, view.originY + view.contentHeight + view.bottomMargin - view.height)
                    view.contentY = Math.max(top, Math.min(bottom, view.contentY - wheel.angleDelta.y))
                }
                // Dragged past an edge, the view follows the selection.
                Timer {
                    interval: 40
                    repeat: true
                    running: longOutputMouse.pressed
                             && (longOutputMouse.lastY < 0 || longOutputMouse.lastY > memoLongOutput.height)
                    onTriggered: {
                        const view = memoLongOutput
                        const step = longOutputMouse.lastY < 0 ? -20 : 20
                        const top = view.originY - view.topMargin
                        const bottom = Math.max(top, view.originY + view.contentHeight + view.bottomMargin - view.height)
                        view.contentY = Math.max(top, Math.min(bottom, view.contentY + step))
                        longOutputMouse.extendTo(longOutputMouse.lastX, longOutputMouse.lastY)
                    }
                }
            }

            delegate: TextEdit {
                id: row
                required property int index
                required property string line
                required property int selectionFrom
                required property int selectionTo
                width: memoLongOutput.width - Style.scrollBarSize
                leftPadding: 2
                rightPadding: 10
                text: line
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                activeFocusOnPress: false
                selectByMouse: false
                font: Style.outputText.font
                color: Style.outputText.color
                selectionColor: Style.selection
                selectedTextColor: Style.outputText.color
                // The caret marks the selection's moving end while the view
                // has the keyboard.
                cursorVisible: memoLongOutput.activeFocus && index === outputLines.cursorRow
                cursorPosition: index === outputLines.cursorRow ? Math.min(outputLines.cursorColumn, length) : 0
                function showSelection() {
                    if (selectionFrom < 0)
                        deselect()
                    else
                        select(selectionFrom, selectionTo)
                }
                onSelectionFromChanged: showSelection()
                onSelectionToChanged: showSelection()
                Component.onCompleted: showSelection()
            }
        }

        // Keyboard focus in either view: a frame round the panel, 4.5:1
        // against the page.
        Rectangle {
            objectName: "MemoResultCMDFocusMark"
            anchors { fill: memoArea; margins: -2 }
            visible: (memoResultCMD.activeFocus || memoLongOutput.activeFocus) && InputMode.keyboard
            color: "transparent"
            border.width: 2
            border.color: Style.memoFrameFocus
        }

        // Output too long to keep whole: the panel shows its last lines and
        // says how many earlier ones it has let go.
        Text {
            id: droppedNote
            objectName: "MemoResultCMDDropped"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            anchors { left: memoArea.left; right: memoArea.right; top: memoArea.top }
            visible: layout5.longOutput && page.form.MemoResultCMD.DroppedLines > 0
            leftPadding: 2
            topPadding: 2
            bottomPadding: 2
            text: "Saída muito longa: as primeiras " + Number(page.form.MemoResultCMD.DroppedLines).toLocaleString(Qt.locale("pt_BR"), "f", 0)
                  + " linhas foram descartadas; o painel guarda as últimas."
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Style.outputText.font
            color: Style.outputText.color
            opacity: 0.7
        }

        // Drawn with all four corners round: the lower ones sit on the page's
        // bottom edge, where the shadow is cut off anyway.
        Shadow {
            source: rectProcessando
            cornerRadius: Style.processingCardRadius
            style: Style.processingCardShadow
            visible: rectProcessando.visible
        }

        Item {
            id: rectProcessando
            objectName: "RectProcessando"
            visible: page.form.RectProcessandoVisible
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 100; rightMargin: 100 }
            height: 50

            // The face: a rounded rectangle whose lower corners are squared by
            // a strip of the same fill.
            Rectangle {
                anchors.fill: parent
                radius: Style.processingCardRadius
                color: Style.processingCard
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: Style.processingCardRadius
                color: Style.processingCard
            }
            // The gears are drawn larger than the card and reach above it.
            LottieItem {
                objectName: "SkAnimatedImage3"
                x: 8
                y: -56
                width: 167
                height: 170
                source: Style.lottie.gears
                fillMode: LottieItem.Stretch
                loop: true
                running: rectProcessando.visible
            }
            Text {
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "Processando..."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                font: Style.processingText.font
                color: Style.processingText.color
            }
        }
    }
}
