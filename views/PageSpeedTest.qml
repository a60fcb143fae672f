import QtQuick
import QtQuick.Layouts
import Quillmar

// Speed-test page: the public IP, provider and system along the top, the
// three result cards, and the replay of the stored measurement: a start
// button over a particle ring with a large counter inside it. Every figure
// comes from the controller and is shown as plain text.
Item {
    id: page
    required property TFormMain form

    // One result card: a rounded gradient face with a soft shadow, the
    // caption with its icon over an underline, the value and its unit.
    component SpeedCard: Item {
        id: slot
        property int column
        property string cardName
        property string labelName
        property string value
        property string caption
        property url icon
        property string unit
        property string unitName
        // A small note at the caption row's right end; empty: none.
        property string note
        property string noteName
        // What a screen reader reads for the card.
        readonly property string spoken: caption + ": " + value + (unit !== "" ? " " + unit : "")
                                         + (note !== "" ? " (" + note + ")" : "")
        Layout.fillHeight: true
        Layout.preferredWidth: parent ? parent.width * Style.columnShares[column] / 100 : 0

        Rectangle {
            id: cardShape
            anchors.fill: card
            radius: Style.speedCardRadius
            visible: false
        }
        // The row's own shadow, then the card's.
        Shadow {
            source: cardShape
            cornerRadius: cardShape.radius
            style: Style.speedCardRowShadow
        }
        Shadow {
            source: cardShape
            cornerRadius: cardShape.radius
            style: Style.speedCardShadow
        }
        Rectangle {
            id: card
            objectName: slot.cardName
            anchors { fill: parent; margins: Style.speedCardInset }
            radius: Style.speedCardRadius
            gradient: Style.cardGradient
            border.width: 0

            Column {
                anchors.centerIn: parent
                width: parent.width
                spacing: 2

                // The title and its underline stand on the card's axis, as
                // the value and unit below do; the icon keeps its cell at the
                // title's left.
                Item {
                    width: parent.width
                    height: Style.cardIconCellHeight
                    SvgIcon {
                        id: cardIcon
                        anchors { right: cardCaption.left; top: parent.top; bottom: parent.bottom }
                        width: Style.cardIconCellWidth
                        wrapMode: SvgIcon.OriginalCenter
                        source: slot.icon
                        overrideColor: Style.blue
                    }
                    Text {
                        id: cardCaption
                        anchors { horizontalCenter: parent.horizontalCenter; verticalCenter: parent.verticalCenter }
                        text: slot.caption
                        textFormat: Text.PlainText
                        font: Style.cardTitleText.font
                        color: Style.cardTitleText.color
                    }
                    Rectangle {
                        anchors { left: cardCaption.left; right: cardCaption.right; bottom: parent.bottom }
                        height: Style.cardUnderlineThickness
                        color: Style.cardUnderline
                    }
                    // Drawn over the row's free end: nothing moves for it.
                    Text {
                        objectName: slot.noteName
                        anchors { right: parent.right; rightMargin: Style.cardNoteMargin; verticalCenter: cardCaption.verticalCenter }
                        visible: slot.note !== ""
                        text: slot.note
                        textFormat: Text.PlainText
                        font: Style.headerCaptionText.font
                        color: Style.headerCaptionText.color
                    }
                }
                Text {
                    objectName: slot.labelName
                    // Read with its caption and unit: "Download: 87 mbps".
                    Accessible.role: Accessible.StaticText
                    Accessible.name: slot.spoken
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: slot.value
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Style.cardValueText.font
                    color: Style.cardValueText.color
                }
                // Empty after a figure the page did not print; an empty
                // text keeps its line's height, so nothing moves.
                Text {
                    objectName: slot.unitName
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: slot.unit
                    textFormat: Text.PlainText
                    font: Style.cardUnitText.font
                    color: Style.cardUnitText.color
                }
            }
        }
    }

    // ---- IP, provider and system ----------------------------------------

    RowLayout {
        id: layHeaderDataNetwork
        objectName: "LayHeaderDataNetwork"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 115
        spacing: 0

        readonly property real valueRoom: Math.max(layIP.valueHeight, layProvider.valueHeight, laySO.valueHeight)

        HeaderCell {
            id: layIP; objectName: "LayIP"; column: 0; valueRoom: layHeaderDataNetwork.valueRoom
            labelName: "SkLblIP"; value: page.form.SkLblIP; caption: "Endereço IP"; icon: Style.icon.ipAddress
        }
        HeaderCell {
            id: layProvider; objectName: "LayProvider"; column: 1; valueRoom: layHeaderDataNetwork.valueRoom
            labelName: "SkLblProvedor"; value: page.form.SkLblProvedor; caption: "Provedor"; icon: Style.icon.provider
        }
        HeaderCell {
            id: laySO; objectName: "LaySO"; column: 2; valueRoom: layHeaderDataNetwork.valueRoom; wraps: true
            labelName: "SkLblSO"; value: page.form.SkLblSO; caption: "Sistema OS"; icon: Style.icon.system
        }
    }

    Rectangle {
        id: line19
        objectName: "Line19"
        anchors { left: parent.left; right: parent.right; top: layHeaderDataNetwork.bottom; topMargin: Style.panelMargin }
        height: 1
        color: Style.pageSeparator
        opacity: Style.pageSeparatorOpacity
    }

    // ---- the result cards -------------------------------------------------

    Item {
        id: layHeaderDataSpeed
        objectName: "LayHeaderDataSpeed"
        anchors { left: parent.left; right: parent.right; top: line19.bottom }
        height: 166


        RowLayout {
            anchors.fill: parent
            spacing: 0

            SpeedCard {
                id: cardDownload
                cardName: "RectCardDownload"; column: 0
                labelName: "SkLblVelocidadeDownload"; value: page.form.SkLblVelocidadeDownload
                caption: "Download"; icon: Style.icon.download; unit: page.form.SkLblUnidadeDownload; unitName: "SkLblUnidadeDownload"
                // The reading was taken while the page still measured.
                // Or the page failed to load: no reading at all.
                noteName: "SkLblParcial"
                note: page.form.SkLblParcialVisible ? "parcial" : page.form.SkLblFalhouVisible ? "falhou" : ""
            }
            SpeedCard {
                id: cardUpload
                cardName: "RectCardUpload"; column: 1
                labelName: "SkLblVelocidadeUpload"; value: page.form.SkLblVelocidadeUpload
                caption: "Upload"; icon: Style.icon.upload; unit: page.form.SkLblUnidadeUpload; unitName: "SkLblUnidadeUpload"
                // The figure is the estimate from the download, or a reading
                // taken while the page still measured.
                noteName: "SkLblUploadNote"; note: page.form.SkLblUploadNote
            }
            SpeedCard {
                id: cardPing
                cardName: "RectCardPing"; column: 2
                labelName: "SkLblPing"; value: page.form.SkLblPing
                caption: "Ping"; icon: Style.icon.ping; unit: page.form.SkLblUnidadePing; unitName: "SkLblUnidadePing"
            }
        }
    }

    // ---- title, ring, counter and the start button ------------------------

    Text {
        id: skLblTitle
        objectName: "SkLblTitle"
        Accessible.role: Accessible.Heading
        Accessible.name: text
        anchors { left: parent.left; right: parent.right; top: layHeaderDataSpeed.bottom }
        height: 53
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: page.form.SkLblTitle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Style.speedTitleText.font
        color: Style.speedTitleText.color
    }

    Item {
        id: replayArea
        anchors { left: parent.left; right: parent.right; top: skLblTitle.bottom; bottom: parent.bottom }

        LottieItem {
            id: skAniCircle
            objectName: "SkAniCircle"
            anchors.centerIn: parent
            width: 881
            height: 356
            source: Style.lottie.particleRing
            fillMode: LottieItem.Fit
            loop: true
            running: page.form.SkAniCircleRunning
            opacity: page.form.SkAniCircleOpacity
            Behavior on opacity {
                NumberAnimation { duration: 200; easing.type: Easing.Linear }
            }

            Text {
                id: skLblContadorVelocidade
                objectName: "SkLblContadorVelocidade"
                Accessible.role: Accessible.StaticText
                Accessible.name: text + " mbps"
                anchors.centerIn: parent
                width: 881
                height: 274
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: page.form.SkLblContadorVelocidade
                textFormat: Text.PlainText
                font: Style.speedCounterText.font
                color: Style.speedCounterText.color

                Text {
                    objectName: "SkLblMbps"
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 56
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: page.form.SkLblMbps
                    textFormat: Text.PlainText
                    font: Style.speedUnitText.font
                    color: Style.speedUnitText.color
                }
            }
        }

        LottieItem {
            id: skAniStart
            objectName: "SkAniStart"
            anchors.centerIn: skAniCircle
            width: 441
            height: 250
            source: Style.lottie.start
            fillMode: LottieItem.Fit
            loop: false
            running: false
            progress: Style.startRestingProgress
            acceptsClicks: true
            visible: page.form.SkAniStartVisible
            Accessible.role: Accessible.Button
            Accessible.name: "Iniciar"
            // The keyboard and assistive technology press it as a click does.
            activeFocusOnTab: true
            Accessible.focusable: true
            Accessible.onPressAction: page.form.SkAniStartClick()
            Keys.onReturnPressed: page.form.SkAniStartClick()
            Keys.onEnterPressed: page.form.SkAniStartClick()
            Keys.onSpacePressed: page.form.SkAniStartClick()
            onClicked: page.form.SkAniStartClick()
            onFinished: page.form.SkAniStartAnimationFinish()
        }

        // Keyboard focus: a rounded outline round the start button, 5.3:1
        // against the page.
        Rectangle {
            objectName: "SkAniStartFocusMark"
            anchors.centerIn: skAniStart
            width: 300
            height: 120
            radius: height / 2
            visible: skAniStart.visible && skAniStart.activeFocus && InputMode.keyboard
            color: "transparent"
            border.width: 3
            border.color: Style.blue
        }

        Connections {
            target: page.form
            function onSkAniStartPlayRequested() { skAniStart.Start() }
            // Told to assistive technology with the figures the cards now show.
            function onReplayFinished() {
                page.form.Announce("Teste concluído. " + cardDownload.spoken + ", " + cardUpload.spoken + ", " + cardPing.spoken + ".")
            }
            function onSkAniStartRestRequested() {
                skAniStart.Stop()
                skAniStart.progress = Style.startRestingProgress
            }
        }
    }
}
