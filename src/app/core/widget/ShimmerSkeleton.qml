import QtQuick
import Velqor.App
import QtQuick.Controls.Material

// A small centred placeholder bar over which a shimmer sweeps once a
// second, repeating while it is shown. The shimmer moves in a few steps a
// second rather than at the display's rate: each step costs the window a
// frame, which a software renderer draws on the processor.
Item {
    id: root

    property real barWidth: 48
    property real barHeight: 12
    // Steps of one sweep (one second).
    readonly property int steps: 10
    property int step: 0
    readonly property bool sweeping: visible && Window.window !== null
                                     && Window.visibility !== Window.Hidden
                                     && Window.visibility !== Window.Minimized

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
            objectName: "shimmerShine"
            width: bar.width / 2
            height: bar.height
            x: -width + (bar.width + width) * root.step / root.steps
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, Theme.dark ? 0.18 : 0.6) }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
    }

    Timer {
        interval: 1000 / root.steps
        repeat: true
        running: root.sweeping
        onTriggered: root.step = (root.step + 1) % root.steps
    }
}
