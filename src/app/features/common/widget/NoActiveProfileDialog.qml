import QtQuick
import QtQuick.Controls.Material

// "Choose a profile": "Show me how" opens the download page and stays open;
// OK closes.
AppDialog {
    id: dialog
    focus: true
    titleText: Strings.tr.t("dialogs.noActiveProfile.title")

    contentItem: Item {
        implicitWidth: 420
        implicitHeight: message.implicitHeight

        Label {
            id: message
            width: parent.width
            text: Strings.tr.t("dialogs.noActiveProfile.msg")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "helpButton"
            flat: true
            text: Strings.tr.t("dialogs.noActiveProfile.helpBtn.label")
            onClicked: dialog.model.showHow()
        }
        Button {
            objectName: "okButton"
            flat: true
            text: Strings.tr.t("common.ok")
            onClicked: dialog.model.ok()
        }
    }
}
