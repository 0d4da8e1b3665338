import QtQuick
import QtQuick.Controls.Material

// A question: title, the message in a box 280 to 560 wide, Cancel (false)
// and OK (true).
AppDialog {
    id: dialog
    titleText: model ? model.title : ""

    // The message's width, 280 to 560 (at most the window's width less a
    // margin), in an even number of pixels: centred in an even window the
    // panel then starts on a whole pixel, and the footer's own background
    // does not stand half a pixel out of its edge.
    readonly property real messageWidth: Math.min(
        2 * Math.ceil(Math.max(280, Math.min(560, textMetrics.width)) / 2),
        parent ? Math.max(0, parent.width - 32 - leftPadding - rightPadding) : 560)

    // The width follows the message alone. Left to the dialog's implicit
    // width, a new width resizes the header and the footer, whose change
    // signals feed that same binding again (a binding loop whenever the
    // font arrives after the dialog is made, and a footer a fraction wider
    // than the panel).
    width: messageWidth + leftPadding + rightPadding

    contentItem: Item {
        implicitWidth: dialog.messageWidth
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
