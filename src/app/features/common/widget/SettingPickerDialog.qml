import QtQuick
import QtQuick.Controls.Material

// A setting's options as radio rows, the selected one marked; choosing
// another row closes with it. Reset and Cancel close without a choice.
AppDialog {
    id: dialog
    titleText: model ? model.title : ""
    // A fixed width: the rows cannot size the dialog.
    width: 360

    contentItem: ListView {
        implicitWidth: 320
        implicitHeight: Math.min(contentHeight, 400)
        clip: true
        model: dialog.model ? dialog.model.labels : []
        delegate: RadioDelegate {
            required property int index
            required property string modelData
            width: ListView.view.width
            text: modelData
            checked: dialog.model && index === dialog.model.selectedIndex
            autoExclusive: false
            onClicked: {
                checked = Qt.binding(() => dialog.model && index === dialog.model.selectedIndex)
                dialog.model.choose(index)
            }
        }
    }

    footer: SettingDialogButtons {
        DialogTextButton {
            objectName: "resetButton"
            text: Strings.tr.t("common.reset")
            onClicked: dialog.model.reset()
        }
        DialogTextButton {
            objectName: "cancelButton"
            text: Strings.tr.t("common.cancel")
            onClicked: dialog.model.cancel()
        }
    }
}
