import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// The QR code of a text, 268 wide, above a strip with the caption on one
// line. No frame and no buttons: a click outside or Escape closes it.
AppDialog {
    id: dialog
    padding: 8
    background: Item {}
    header: null

    contentItem: Column {
        spacing: 0

        Rectangle {
            width: 268
            height: 268
            color: "white"

            QrCodeItem {
                objectName: "qrCode"
                anchors.fill: parent
                text: dialog.model ? dialog.model.data : ""
            }
        }
        Rectangle {
            width: 268
            height: caption.implicitHeight + 16
            color: Material.dialogColor

            Label {
                id: caption
                anchors.fill: parent
                anchors.margins: 8
                verticalAlignment: Text.AlignVCenter
                text: dialog.model ? dialog.model.message : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Material.foreground
            }
        }
    }
}
