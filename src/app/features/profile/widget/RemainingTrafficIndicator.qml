import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velqor.App

// A thin bar, 6 px high with fully rounded ends, filled to `ratio` (0..1)
// of a subscription's traffic.
ProgressBar {
    id: bar

    property real ratio: 0

    from: 0
    to: 1
    value: ratio
    implicitHeight: 6
    padding: 0

    background: Rectangle {
        implicitHeight: 6
        radius: height / 2
        color: Theme.colors.surfaceVariant
    }
    // The used share fills from the leading edge: the right one when the
    // layout is mirrored. (`visualPosition` already counts from the other
    // end in a mirrored bar; the fill's length is the plain position.)
    contentItem: Item {
        implicitHeight: 6
        Rectangle {
            objectName: "remainingTrafficFill"
            x: bar.mirrored ? parent.width - width : 0
            width: parent.width * bar.position
            height: parent.height
            radius: height / 2
            color: Theme.colors.primary
        }
    }
}
