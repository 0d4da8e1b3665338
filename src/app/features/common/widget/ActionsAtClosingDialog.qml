import QtQuick
import QtQuick.Controls.Material

// "Action at closing": ask, hide or exit as radio rows, the stored one
// marked; choosing another closes with it. Cancel closes without a choice,
// as in the other settings dialogs.
AppDialog {
    id: dialog
    focus: true
    titleText: Strings.tr.t("pages.settings.general.actionAtClosing")

    contentItem: Item {
        implicitWidth: 320
        implicitHeight: rows.implicitHeight

        Column {
            id: rows
            width: parent.width

            Repeater {
                model: [Strings.tr.t("dialogs.windowClosing.askEachTime"),
                    Strings.tr.t("common.hide"), Strings.tr.t("common.exit")]
                delegate: RadioDelegate {
                    required property int index
                    required property string modelData
                    objectName: "closeActionRow"
                    width: parent ? parent.width : 320
                    text: modelData
                    checked: dialog.model && index === dialog.model.selectedIndex
                    autoExclusive: false
                    onClicked: {
                        checked = Qt.binding(() => dialog.model && index === dialog.model.selectedIndex)
                        dialog.model.choose(index)
                    }
                }
            }
        }
    }

    footer: SettingDialogButtons {
        DialogTextButton {
            objectName: "cancelButton"
            text: Strings.tr.t("common.cancel")
            onClicked: dialog.model.dismiss()
        }
    }
}
