import QtQuick
import QtQuick.Controls.Material

// The frame of the branch shell: a plain page surface whose body is the
// branch shown now. It has no navigation bar or rail of its own.
Page {
    id: layout
    default property alias body: holder.data

    background: Rectangle {
        color: layout.Material.backgroundColor
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
