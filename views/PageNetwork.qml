import QtQuick
import QtQuick.Controls.Basic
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
        // hidden; past this many lines the panel keeps its lines in a list,
        // the text area leaves the scene and a view that builds only the rows
        // on screen shows them, so a flood of output never stalls the window.
        readonly property int longOutputLines: 1000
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

        ScrollView {
            id: memoScroll
            anchors.fill: memoArea
            visible: !layout5.longOutput
            padding: 0
            // The scroll bar takes its own room, as the desktop's memos do.
            rightPadding: memoScrollBar.visible ? memoScrollBar.width : 0
            background: null
            ScrollBar.vertical: MemoScrollBar {
                id: memoScrollBar
                parent: memoScroll
                x: memoScroll.width - width
                y: memoScroll.topPadding
                height: memoScroll.availableHeight
            }
            ScrollBar.horizontal: MemoScrollBar {
                parent: memoScroll
                orientation: Qt.Horizontal
                x: memoScroll.leftPadding
                y: memoScroll.height - height
                width: memoScroll.availableWidth
            }

            TextArea {
                id: memoResultCMD
                objectName: "MemoResultCMD"
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: false
                selectByMouse: true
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
                Component.onCompleted: {
                    page.form.MemoResultCMD.Attach(textDocument)
                    page.form.MemoResultCMD.LongOutputLines = layout5.longOutputLines
                }
            }
        }

        ListView {
            id: memoLongOutput
            objectName: "MemoResultCMDLongOutput"
            anchors.fill: memoArea
            visible: layout5.longOutput
            model: layout5.longOutput ? outputLines : null
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            topMargin: 2
            bottomMargin: 2
            Accessible.role: Accessible.List
            Accessible.name: "Resultado do comando"
            ScrollBar.vertical: MemoScrollBar {
                parent: memoLongOutput
                x: memoLongOutput.width - width
                y: 0
                height: memoLongOutput.height
            }
            delegate: Text {
                required property string line
                width: memoLongOutput.width - Style.scrollBarSize
                leftPadding: 2
                rightPadding: 10
                text: line
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.outputText.font
                color: Style.outputText.color
            }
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
                textFormat: Text.PlainText
                font: Style.processingText.font
                color: Style.processingText.color
            }
        }
    }
}
