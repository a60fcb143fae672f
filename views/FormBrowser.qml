import QtQuick
import Quillmar

// Never shown: it only hosts the measurement page.
Window {
    required property TFormBrowser form
    objectName: "FormBrowser"
    title: "FormBrowser"
    x: 0
    y: 0
    width: 277
    height: 264
    visible: false

    Item {
        objectName: "BrowserLay"
        anchors.fill: parent
    }
}
