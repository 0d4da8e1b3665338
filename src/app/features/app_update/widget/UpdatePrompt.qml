import QtQuick
import Velqor.App

// The update prompt around every routed page: it shows its child as it is
// and, at most once per start, the new-version dialog when the appcast
// names a newer release (UpdatePromptModel).
Item {
    default property alias content: holder.data

    UpdatePromptModel {}

    Item {
        id: holder
        anchors.fill: parent
    }
}
