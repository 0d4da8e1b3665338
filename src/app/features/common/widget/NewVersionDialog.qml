import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts

// "Update available": the message, the current and the new version; Later
// closes, "Update now" opens the release page and stays open.
AppDialog {
    id: dialog
    focus: true
    titleText: Strings.tr.t("dialogs.newVersion.title")

    contentItem: ColumnLayout {
        implicitWidth: 400
        spacing: 0

        Label {
            Layout.fillWidth: true
            text: Strings.tr.t("dialogs.newVersion.msg")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Item { implicitHeight: 8 }
        Row {
            Label {
                text: Strings.tr.t("dialogs.newVersion.currentVersion")
                textFormat: Text.PlainText
                font.pixelSize: 12
                anchors.baseline: current.baseline
            }
            Label {
                id: current
                objectName: "currentVersion"
                text: dialog.model ? dialog.model.currentVersion : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
            }
        }
        Row {
            Label {
                text: Strings.tr.t("dialogs.newVersion.newVersion")
                textFormat: Text.PlainText
                font.pixelSize: 12
                anchors.baseline: next.baseline
            }
            Label {
                id: next
                objectName: "newVersion"
                text: dialog.model ? dialog.model.newVersion : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "laterButton"
            flat: true
            text: Strings.tr.t("common.later")
            onClicked: dialog.model.later()
        }
        Button {
            objectName: "updateNowButton"
            flat: true
            text: Strings.tr.t("dialogs.newVersion.updateNow")
            onClicked: dialog.model.updateNow()
        }
    }
}
