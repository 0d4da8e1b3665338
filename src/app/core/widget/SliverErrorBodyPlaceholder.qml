import QtQuick
import Velqor.App
import QtQuick.Controls
import QtQuick.Controls.Material

// Fills the rest of a list with an error icon and `message` (plain text),
// centred.
Item {
    id: root

    property string message

    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        spacing: 8

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Velqor/App/assets/icons/error.svg"
            sourceSize: Qt.size(32, 32)
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }
}
