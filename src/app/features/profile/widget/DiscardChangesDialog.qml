import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// "Discard changes?": Keep editing (false) or Discard (true), laid out as
// the "Disconnect?" confirmation.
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
            objectName: "discardMessage"
            Layout.fillWidth: true
            text: dialog.model ? dialog.model.message : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        // The filled button lines up with the text above (inset 24).
        leftPadding: 24
        rightPadding: 24
        bottomPadding: 16
        DialogTextButton {
            objectName: "keepEditingButton"
            text: "Keep editing"
            onClicked: dialog.model.keepEditing()
        }
        Button {
            objectName: "discardButton"
            text: "Discard"
            // Filled in the error colour, its label in the on-error colour.
            Material.background: Theme.colors.error
            Material.foreground: Theme.colors.onError
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.model.discard()
        }
    }
}
