import QtQuick
import Velqor.App
import QtQuick.Controls.Material

// A small centred placeholder bar over which a shimmer sweeps once a
// second, repeating while it is shown.
Item {
    id: root

    property real barWidth: 48
    property real barHeight: 12

    implicitWidth: barWidth
    implicitHeight: barHeight

    Rectangle {
        id: bar
        anchors.centerIn: parent
        width: root.barWidth
        height: root.barHeight
        radius: height / 2
        color: Theme.colors.surfaceVariant
        clip: true

        Rectangle {
            id: shine
            width: bar.width / 2
            height: bar.height
            x: -width
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, Theme.dark ? 0.18 : 0.6) }
                GradientStop { position: 1.0; color: "transparent" }
            }

            NumberAnimation on x {
                from: -shine.width
                to: bar.width
                duration: 1000
                loops: Animation.Infinite
                running: root.visible
            }
        }
    }
}
