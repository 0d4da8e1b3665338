import QtQuick
import QtQuick.Controls.Material

// The root item placed into the host's window.
Item {
    id: root
    Rectangle {
        anchors.fill: parent
        color: Material.backgroundColor
    }
}
