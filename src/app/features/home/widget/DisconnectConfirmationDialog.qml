import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// "Disconnect?": Cancel (false) or Disconnect (true).
AppDialog {
    id: dialog
    titleText: model ? model.title : ""
    // A fixed width: the wrapped message cannot size the dialog.
    width: 440

    contentItem: RowLayout {
        spacing: 16
        Label {
            text: "⚠"
            font.pixelSize: 28
            color: Theme.colors.error
        }
        Label {
            Layout.fillWidth: true
            text: dialog.model ? dialog.model.message : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        objectName: "disconnectButtons"
        // The filled button lines up with the text above (inset 24), not
        // with the flat buttons' own padding.
        leftPadding: 24
        rightPadding: 24
        bottomPadding: 16
        Button {
            objectName: "cancelButton"
            flat: true
            text: "Cancel"
            onClicked: dialog.model.cancel()
        }
        Button {
            objectName: "disconnectButton"
            text: "Disconnect"
            // Filled in the error colour, its label in the on-error colour.
            Material.background: Theme.colors.error
            Material.foreground: Theme.colors.onError
            onClicked: dialog.model.disconnect()
        }
    }
}
