import QtQuick
import Velqor.App

// Keeps the connection holder and the options re-apply holder alive for as
// long as the root view lives, without acting on them; shows its child as
// it is.
Item {
    default property alias content: holder.data

    HolderSubscription {
        holder: "connectionNotifierProvider"
    }
    HolderSubscription {
        holder: "configOptionNotifierProvider"
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
