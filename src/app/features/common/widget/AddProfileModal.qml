import QtQuick
import QtQuick.Controls.Material

// The add-profile sheet. Adding profiles is not available in this version:
// it says so, and Close (or a dismissal) takes it away.
AppBottomSheet {
    id: sheet

    contentItem: Column {
        padding: 24
        spacing: 16

        Label {
            objectName: "addProfileUnavailable"
            width: sheet.availableWidth - 48
            // Fixed English until profiles can be added here.
            text: "Adding profiles is not available in this version yet."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Button {
            objectName: "closeButton"
            // At the start edge, the right one in a right-to-left language.
            anchors.left: parent.left
            anchors.leftMargin: 24
            flat: true
            text: Strings.tr.t("common.close")
            onClicked: sheet.model.close()
        }
    }
}
