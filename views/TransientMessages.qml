import QtQuick
import Quillmar

// Shows the transient messages a window's controller asks for: discreet bars
// as the outermost band of `dock` (or along the bottom of `layer` when the
// window has no dock), toasts over the whole of `layer`. Each message
// animates itself, takes itself away and tells the host when it has gone.
QtObject {
    id: messages

    property TMessageHost host: null
    property Item layer: null
    property Item dock: null

    readonly property Component discreetMessage: Component {
        DiscreetMessage {}
    }
    readonly property Component toast: Component {
        Toast {}
    }

    readonly property Connections requests: Connections {
        target: messages.host

        function onDiscreetMessageRequested(id: int, text: string) {
            // The last child: outermost, painted above the rest.
            messages.discreetMessage.createObject(messages.dock ? messages.dock : messages.layer, {
                host: messages.host,
                messageId: id,
                text: text,
                docked: messages.dock !== null
            })
        }
        function onToastRequested(id: int, text: string) {
            messages.toast.createObject(messages.layer, {
                host: messages.host,
                messageId: id,
                text: text
            })
        }
    }
}
