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

    // One column of the top row: an icon in a 40-wide cell at the far left,
    // the value and, below it, its caption.
    component HeaderCell: Item {
        id: cell
        property real share
        property string labelName
        property string value
        property string caption
        property url icon
        property bool wraps: false
        Layout.fillHeight: true
        Layout.preferredWidth: parent ? parent.width * share / 100 : 0

        SvgIcon {
            id: headerIcon
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: 40
            wrapMode: SvgIcon.OriginalCenter
            source: cell.icon
            overrideColor: Style.headerIcon
        }
        Column {
            anchors { left: headerIcon.right; right: parent.right; rightMargin: 5; verticalCenter: parent.verticalCenter }
            Text {
                objectName: cell.labelName
                width: parent.width
                text: cell.value
                textFormat: Text.PlainText
                wrapMode: cell.wraps ? Text.Wrap : Text.NoWrap
                maximumLineCount: cell.wraps ? 3 : 1
                elide: Text.ElideRight
                font: Style.headerValueText.font
                color: Style.headerValueText.color
            }
            Text {
                width: parent.width
                text: cell.caption
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Style.headerCaptionText.font
                color: Style.headerCaptionText.color
            }
        }
    }

    // One result card: a rounded gradient face with a soft shadow, the
    // caption with its icon over an underline, the value and its unit.
    component SpeedCard: Item {
        id: slot
        property real share
        property string cardName
        property string labelName
        property string value
        property string caption
        property url icon
        property string unit
        Layout.fillHeight: true
        Layout.preferredWidth: parent ? parent.width * share / 100 : 0

        Rectangle {
            id: cardShape
            anchors.fill: card
            radius: Style.speedCardRadius
            visible: false
        }
        // The row's own shadow, then the card's.
        SoftShadow {
            source: cardShape
            horizontalOffset: Style.speedCardRowShadow.horizontalOffset
            verticalOffset: Style.speedCardRowShadow.verticalOffset
            radius: Style.speedCardRowShadow.blur
            color: Style.speedCardRowShadow.effectiveColor
        }
        SoftShadow {
            source: cardShape
            horizontalOffset: Style.speedCardShadow.horizontalOffset
            verticalOffset: Style.speedCardShadow.verticalOffset
            radius: Style.speedCardShadow.blur
            color: Style.speedCardShadow.effectiveColor
        }
        Rectangle {
            id: card
            objectName: slot.cardName
            anchors { fill: parent; margins: 15 }
            radius: Style.speedCardRadius
            gradient: Style.cardGradient
            border.width: 0

            Column {
                anchors.centerIn: parent
                width: parent.width
                spacing: 2

                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: cardIcon.width + cardCaption.implicitWidth
                    height: 42
                    SvgIcon {
                        id: cardIcon
                        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                        width: 50
                        wrapMode: SvgIcon.OriginalCenter
                        source: slot.icon
                        overrideColor: Style.blue
                    }
                    Text {
                        id: cardCaption
                        anchors { left: cardIcon.right; verticalCenter: parent.verticalCenter }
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
                }
                Text {
                    objectName: slot.labelName
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: slot.value
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Style.cardValueText.font
                    color: Style.cardValueText.color
                }
                Text {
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

        HeaderCell {
            objectName: "LayIP"; share: 33.68
            labelName: "SkLblIP"; value: page.form.SkLblIP; caption: "Endereço IP"; icon: Style.icon.ipAddress
        }
        HeaderCell {
            objectName: "LayProvider"; share: 33.32
            labelName: "SkLblProvedor"; value: page.form.SkLblProvedor; caption: "Provedor"; icon: Style.icon.provider
        }
        HeaderCell {
            objectName: "LaySO"; share: 33.0; wraps: true
            labelName: "SkLblSO"; value: page.form.SkLblSO; caption: "Sistema OS"; icon: Style.icon.system
        }
    }

    Rectangle {
        id: line19
        objectName: "Line19"
        anchors { left: parent.left; right: parent.right; top: layHeaderDataNetwork.bottom; topMargin: 10 }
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
                cardName: "RectCardDownload"; share: 33.68
                labelName: "SkLblVelocidadeDownload"; value: page.form.SkLblVelocidadeDownload
                caption: "Download"; icon: Style.icon.download; unit: "mbps"
            }
            SpeedCard {
                cardName: "RectCardUpload"; share: 33.32
                labelName: "SkLblVelocidadeUpload"; value: page.form.SkLblVelocidadeUpload
                caption: "Upload"; icon: Style.icon.upload; unit: "mbps"
            }
            SpeedCard {
                cardName: "RectCardPing"; share: 33.0
                labelName: "SkLblPing"; value: page.form.SkLblPing
                caption: "Ping"; icon: Style.icon.ping; unit: "ms"
            }
        }
    }

    // ---- title, ring, counter and the start button ------------------------

    Text {
        id: skLblTitle
        objectName: "SkLblTitle"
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
                    text: "mbps"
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
            onClicked: page.form.SkAniStartClick()
            onFinished: page.form.SkAniStartAnimationFinish()
        }

        Connections {
            target: page.form
            function onSkAniStartPlayRequested() { skAniStart.Start() }
            function onSkAniStartRestRequested() {
                skAniStart.Stop()
                skAniStart.progress = Style.startRestingProgress
            }
        }
    }
}
