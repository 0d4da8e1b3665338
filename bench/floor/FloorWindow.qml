import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

Pane {
    Material.theme: Material.Light

    Column {
        anchors.centerIn: parent
        spacing: 12

        Label {
            text: "Velqor"
            font.pixelSize: 24
        }

        Button {
            text: "Connect"
            highlighted: true
        }
    }
}
