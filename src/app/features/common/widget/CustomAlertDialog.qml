import QtQuick
import QtQuick.Controls.Material

// An alert: optional title, a left-to-right plain-text body in a box 468
// wide that scrolls when long, and OK.
AppDialog {
    id: dialog
    titleText: model ? model.title : ""

    contentItem: ScrollView {
        implicitWidth: 468
        implicitHeight: Math.min(body.implicitHeight, 400)
        contentWidth: availableWidth
        clip: true

        Label {
            id: body
            width: 468
            text: dialog.model ? dialog.model.body : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            LayoutMirroring.enabled: false
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "okButton"
            flat: true
            text: Strings.tr.t("common.ok")
            onClicked: dialog.model.ok()
        }
    }
}
