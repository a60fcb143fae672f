import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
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

    Item {
        id: layAvisoCMD
        objectName: "LayAvisoCMD"
        // Over the host window's content below its title bar when shown.
        readonly property Item shownIn: host.form.AvisoCMDHost
                                        ? (host.form.AvisoCMDHost.contentArea || host.form.AvisoCMDHost.contentItem)
                                        : null
        parent: shownIn ? shownIn : laySlotAvisoCMD
        anchors.fill: parent
        z: 1000

        Rectangle {
            id: rectBackgroundAviso
            objectName: "RectBackgroundAviso"
            anchors.fill: parent
            color: "#82000000"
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

        DropShadow {
            anchors.fill: rectCountainerAviso
            source: rectCountainerAviso
            horizontalOffset: 2.83
            verticalOffset: 2.83
            radius: 10
            samples: 21
            color: "#CC848484"
            transparentBorder: true
        }

        Rectangle {
            id: rectCountainerAviso
            objectName: "RectCountainerAviso"
            anchors.centerIn: parent
            width: 652
            height: 561
            radius: 10
            color: "#FFFFFF"
            border.width: 0

            Column {
                id: cardTop
                anchors { left: parent.left; right: parent.right; top: parent.top }

                Item {
                    id: layout1
                    objectName: "Layout1"
                    width: parent.width
                    height: 73

                    LottieItem {
                        id: skAnimatedImage1
                        objectName: "SkAnimatedImage1"
                        x: 0
                        y: 10
                        width: 81
                        height: 73
                        source: "qrc:/qt/qml/Quillmar/assets/lottie/exclamation.json"
                        fillMode: LottieItem.Stretch
                        loop: true
                        running: layAvisoCMD.shownIn !== null
                    }

                    Item {
                        id: skLblMsgObsCmd
                        objectName: "SkLblMsgObsCmd"
                        anchors { left: skAnimatedImage1.right; leftMargin: -5; right: parent.right; top: parent.top; bottom: parent.bottom }

                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                objectName: "SkLblMsgObsCmdLead"
                                text: "Atenção: "
                                textFormat: Text.PlainText
                                font.family: Style.fontDin
                                font.pixelSize: 21
                                font.weight: Font.DemiBold
                                font.letterSpacing: 1
                                color: "#00205A"
                            }
                            Text {
                                objectName: "SkLblMsgObsCmdTitle"
                                text: "Execução de Comando Especial"
                                textFormat: Text.PlainText
                                font.family: Style.fontDin
                                font.pixelSize: 20
                                font.weight: Font.Medium
                                color: "#0768C3"
                            }
                        }

                        Item {
                            id: skSvgClose
                            objectName: "SkSvgClose"
                            anchors { right: parent.right; top: parent.top }
                            width: 67
                            height: 73
                            Accessible.role: Accessible.Button
                            Accessible.name: "Fechar"

                            SvgIcon {
                                id: closeIcon
                                anchors.fill: parent
                                source: "qrc:/qt/qml/Quillmar/assets/svg/close-large.svg"
                                overrideColor: "#585858"
                            }
                            // Drawn only while the icon asset is not available.
                            Text {
                                anchors.centerIn: parent
                                visible: !closeIcon.valid
                                text: "\u2715"
                                font.pixelSize: 22
                                color: "#585858"
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: host.form.SkSvgCloseClick()
                            }
                        }
                    }
                }

                Item { width: 1; height: 15 }
                Text {
                    id: skLabel49
                    objectName: "SkLabel49"
                    x: 15
                    width: parent.width - 30
                    height: 57
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: "Este procedimento requer permissões especiais e deve ser realizado diretamente no Prompt de Comando (CMD) com privilégios de administrador. Por favor, siga as instruções abaixo para garantir a execução correta:"
                    font.family: Style.fontDin
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    color: "#F86868"
                }
                Item { width: 1; height: 15 }

                Text {
                    objectName: "SkLabel1"
                    x: 10
                    width: parent.width - 20
                    height: 21
                    textFormat: Text.PlainText
                    text: "1. Abra o Prompt de Comando como Administrador:"
                    font.family: Style.fontDin
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: "#0768C3"
                }

                Item { width: 1; height: 5 }
                Text {
                    objectName: "SkLabel2"
                    x: 30
                    width: parent.width - 40
                    height: 34
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: "•  Clique com o botão direito no botão Iniciar do Windows e selecione \"Prompt de Comando (Admin)\" ou \"Windows PowerShell (Admin)\"."
                    font.family: Style.fontDin
                    font.pixelSize: 13
                    color: "#000000"
                }

                Item { width: 1; height: 5 }
                Text {
                    objectName: "SkLabel3"
                    x: 30
                    width: parent.width - 40
                    height: 34
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: "• Se solicitado pelo Controle de Conta de Usuário (UAC), clique em \"Sim\" para permitir que o Prompt de Comando execute com privilégios administrativos."
                    font.family: Style.fontDin
                    font.pixelSize: 13
                    color: "#000000"
                }
            }

            Rectangle {
                id: rectangle1
                objectName: "Rectangle1"
                anchors { left: parent.left; right: parent.right; top: cardTop.bottom; bottom: parent.bottom; margins: 20 }
                color: "#7D7D7D"
                border.color: "#727272"
                border.width: 1
                radius: 7

                Item {
                    id: layout2
                    objectName: "Layout2"
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    height: 33

                    Button {
                        id: btnCopyCode
                        objectName: "BtnCopyCode"
                        anchors { right: parent.right; top: parent.top }
                        width: 139
                        height: 33
                        flat: true
                        text: ""
                        Accessible.name: "Copiar código"
                        background: Rectangle {
                            color: btnCopyCode.down ? "#33FFFFFF" : (btnCopyCode.hovered ? "#1AFFFFFF" : "transparent")
                            radius: 7
                        }
                        contentItem: Item {
                            Text {
                                id: skLabel4
                                objectName: "SkLabel4"
                                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                                text: "Copiar código"
                                textFormat: Text.PlainText
                                font.family: Style.fontDin
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                color: "#FFFFFF"
                            }
                            SvgIcon {
                                id: copyIcon
                                anchors { right: skLabel4.left; verticalCenter: parent.verticalCenter }
                                width: 33
                                height: 33
                                source: "qrc:/qt/qml/Quillmar/assets/svg/copy.svg"
                                overrideColor: "#FFFFFF"
                            }
                            Text {
                                anchors.centerIn: copyIcon
                                visible: !copyIcon.valid
                                text: "\u2398"
                                font.pixelSize: 16
                                color: "#FFFFFF"
                            }
                        }
                        onClicked: host.form.BtnCopyCodeClick()
                    }
                }

                ScrollView {
                    anchors { left: parent.left; right: parent.right; top: layout2.bottom; bottom: parent.bottom; leftMargin: 10; rightMargin: 10; bottomMargin: 10 }
                    TextArea {
                        id: memoCode
                        objectName: "MemoCode"
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        readOnly: false
                        selectByMouse: true
                        font.family: Style.fontDin
                        font.pixelSize: 14
                        color: "#000000"
                        background: Rectangle { color: "#FFFFFF"; radius: 3 }
                        Component.onCompleted: host.form.MemoCode.Attach(textDocument)
                    }
                }
            }
        }
    }
}
