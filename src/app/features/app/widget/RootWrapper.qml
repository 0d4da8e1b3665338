import QtQuick
import Velqor.App

// A wrapper of the root view whose own part has not landed yet: it shows its
// child as it is (the window, shortcut, connection and accent-colour
// wrappers, the update prompt).
Item {
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }
}
