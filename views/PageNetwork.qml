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

        Repeater {
            model: [
                { name: "SkblNamePC", caption: "Nome do Dispositivo", share: 33.68 },
                { name: "SklblNomeUser", caption: "Nome de Usúario", share: 33.32 },
                { name: "SkLblSO2", caption: "Sistema OS", share: 33.0 }
            ]
            delegate: Item {
                required property var modelData
                Layout.fillHeight: true
                Layout.preferredWidth: gridPanelLayout1.width * modelData.share / 100
                Column {
                    anchors { left: parent.left; right: parent.right; leftMargin: 40; verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: modelData.name
                        width: parent.width
                        textFormat: Text.PlainText
                        text: page.form[modelData.name]
                        elide: modelData.name === "SkLblSO2" ? Text.ElideNone : Text.ElideRight
                        wrapMode: modelData.name === "SkLblSO2" ? Text.Wrap : Text.NoWrap
                        font.family: Style.fontDin
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: Style.navy
                    }
                    Text {
                        text: modelData.caption
                        font.family: Style.fontDin
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: Style.blue
                    }
                }
            }
        }
    }

    Rectangle {
        id: line21
        objectName: "Line21"
        anchors { left: parent.left; right: parent.right; top: gridPanelLayout1.bottom }
        height: 1
        color: Style.pageSeparator
    }

    Rectangle {
        id: rectangle5
        objectName: "Rectangle5"
        anchors { left: parent.left; top: line21.bottom; bottom: parent.bottom; margins: 10 }
        width: 242
        color: Style.white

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

    Rectangle {
        id: rectangle4
        objectName: "Rectangle4"
        anchors { left: rectangle5.right; right: parent.right; top: line21.bottom; topMargin: 10 }
        height: 48
        color: Style.banner

        Rectangle {
            id: bannerRing
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            radius: 7.5
            color: "transparent"
            border.color: Style.white
            border.width: 2
        }
        Text {
            objectName: "SkLblMsgObsCmd"
            anchors { left: bannerRing.right; leftMargin: 10; right: parent.right; verticalCenter: parent.verticalCenter }
            text: "Verifique os detalhes dos resultados no botão ajuda."
            font.family: Style.fontDin
            font.pixelSize: 18
            font.weight: Font.Medium
            font.letterSpacing: 1
            color: Style.white
        }
    }

    Item {
        id: layout5
        objectName: "Layout5"
        anchors { left: rectangle5.right; right: parent.right; top: rectangle4.bottom; bottom: parent.bottom }

        // A text area builds and draws its whole text on every change, even
        // hidden; past this many lines the text area leaves the scene and the
        // panel shows the lines through a view that builds only the rows on
        // screen, so a flood of output never stalls the window.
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

        ScrollView {
            id: memoScroll
            anchors { fill: parent; leftMargin: 5; topMargin: 15; rightMargin: 15 }
            visible: !layout5.longOutput
            TextArea {
                id: memoResultCMD
                objectName: "MemoResultCMD"
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: false
                selectByMouse: true
                rightPadding: 10
                selectionColor: "#7F2A96FF"
                color: Style.black
                font.family: "MS Reference Sans Serif"
                font.pixelSize: 14
                background: Item {}
                Component.onCompleted: {
                    page.form.MemoResultCMD.Attach(textDocument)
                    page.form.MemoResultCMD.LongOutputLines = layout5.longOutputLines
                }
            }
        }

        ListView {
            id: memoLongOutput
            objectName: "MemoResultCMDLongOutput"
            anchors { fill: parent; leftMargin: 5; topMargin: 15; rightMargin: 15 }
            visible: layout5.longOutput
            model: layout5.longOutput ? outputLines : null
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn; width: 16 }
            delegate: Text {
                required property string line
                width: memoLongOutput.width - 26
                leftPadding: 6
                text: line
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Style.black
                font: memoResultCMD.font
            }
        }

        Rectangle {
            id: rectProcessando
            objectName: "RectProcessando"
            visible: page.form.RectProcessandoVisible
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 100; rightMargin: 100 }
            height: 50
            color: Style.processingCard
            radius: 10
            // Only the two top corners are rounded.
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: parent.radius
                color: parent.color
            }
            LottieItem {
                objectName: "SkAnimatedImageProcessando"
                x: 10
                anchors.bottom: parent.bottom
                width: 70
                height: 70
                source: "qrc:/qt/qml/Quillmar/assets/lottie/gears.json"
                fillMode: LottieItem.Stretch
                loop: true
                running: rectProcessando.visible
            }
            Text {
                anchors.centerIn: parent
                text: "Processando..."
                font.family: Style.fontDin
                font.pixelSize: 16
                font.bold: true
                color: Style.blue
            }
        }
    }
}
