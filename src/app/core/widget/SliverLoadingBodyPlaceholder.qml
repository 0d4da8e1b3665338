import QtQuick
import Velqor.App
import QtQuick.Controls
import QtQuick.Controls.Material

// Fills the rest of a list, without scrolling itself, with a centred
// circular progress indicator.
Item {
    implicitHeight: 120

    BusyIndicator {
        anchors.centerIn: parent
        running: parent.visible
    }
}
