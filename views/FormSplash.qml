import QtQuick
import Quillmar

Window {
    id: window
    required property TFormSplash form

    objectName: "FormSplash"
    title: "Quillmar"
    width: 635
    height: 396
    flags: Qt.Window | Qt.FramelessWindowHint
    visible: false

    Image {
        id: rectangle1
        objectName: "Rectangle1"
        anchors.fill: parent
        source: Style.picture.splash
        fillMode: Image.Stretch
        smooth: true
        asynchronous: false
        cache: false

        Rectangle {
            id: rectangle2
            objectName: "Rectangle2"
            x: 0
            y: 133
            width: parent.width
            height: 129
            color: Style.splashBand
            border.width: 0

            Image {
                id: image1
                objectName: "Image1"
                anchors { left: parent.left; right: parent.right; top: parent.top; bottom: strip.top }
                source: Style.picture.logo
                fillMode: Image.PreserveAspectFit
                // Decoded at the drawn size: a plain downscale of the large
                // picture would shimmer. The size is worked out from the
                // window and the band rather than read from the anchored item,
                // which takes it in steps while the window is made: each step
                // would decode the picture again. The image item asks a
                // picture provider for this size times the screen's pixel
                // ratio, which the provider decodes ahead of the window
                // (SplashLogoSize).
                sourceSize.width: Math.round(window.width)
                sourceSize.height: Math.round(rectangle2.height - strip.height)
                smooth: true
                cache: false
            }

            // Reaches 10 beyond each side of the band. The player pauses by
            // itself once the splash is hidden after the hand-over.
            LottieItem {
                id: strip
                objectName: "SkAnimatedImage2"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: -10; rightMargin: -10 }
                height: 6
                source: Style.lottie.splashStrip
                fillMode: LottieItem.Stretch
                loop: true
                running: true
            }
        }
    }
}
