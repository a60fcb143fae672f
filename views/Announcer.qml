import QtQuick

// Tells assistive technology a message without taking the focus: a
// notification whose name is the message. Each message renames it and shows
// it again, so a screen reader hears the name change and the notification
// appear (Qt 6.4 has no announcement call of its own). Draws nothing.
Item {
    id: announcer
    objectName: "Announcer"
    width: 1
    height: 1
    visible: false
    // The last message said; empty before the first.
    property string message: ""
    // How many messages were said.
    property int said: 0

    Accessible.role: Accessible.Notification
    Accessible.name: message
    Accessible.description: "Aviso"

    function say(text: string) {
        visible = false
        message = text
        visible = true
        ++said
    }
}
