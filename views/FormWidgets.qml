import QtQuick
import Quillmar

Window {
    required property TFormWidgets form
    objectName: "FormWidgets"
    title: "FormWidgets"
    width: 939
    height: 709
    visible: false

    Item {
        objectName: "LaySlotAvisoCMD"
        x: 8
        y: 24
        width: 913
        height: 665
    }
}
