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

            Column { objectName: "TabInfo" }
            Column { objectName: "TabOutrosTestes" }
            Column { objectName: "TabAjustes" }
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

        ScrollView {
            id: memoScroll
            anchors { fill: parent; leftMargin: 5; topMargin: 15; rightMargin: 15 }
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
                Component.onCompleted: page.form.MemoResultCMD.Attach(textDocument)
            }
        }

        Rectangle {
            id: rectProcessando
            objectName: "RectProcessando"
            visible: false
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 100; rightMargin: 100 }
            height: 50
            color: Style.processingCard
            radius: 10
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
