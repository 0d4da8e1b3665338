import QtQuick
import QtQuick.Controls.Material

// A question: title, the message in a box 280 to 560 wide, Cancel (false)
// and OK (true).
AppDialog {
    id: dialog
    titleText: model ? model.title : ""

    contentItem: Item {
        implicitWidth: Math.max(280, Math.min(560, textMetrics.width))
        implicitHeight: message.implicitHeight

        Label {
            id: message
            objectName: "confirmationMessage"
            width: parent.width
            text: dialog.model ? dialog.model.message : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }

        TextMetrics {
            id: textMetrics
            font: message.font
            text: dialog.model ? dialog.model.message : ""
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "cancelButton"
            flat: true
            text: Strings.tr.t("common.cancel")
            onClicked: dialog.model.cancel()
        }
        Button {
            objectName: "okButton"
            flat: true
            text: Strings.tr.t("common.ok")
            onClicked: dialog.model.ok()
        }
    }
}
