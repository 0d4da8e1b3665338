import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The smart-proxy domain editor: the explanation, a multi-line field of
// domains (one per line), Cancel and Save (text buttons, as in the other
// settings dialogs).
AppDialog {
    id: dialog
    titleText: "Smart proxy domains"
    width: 440

    contentItem: ColumnLayout {
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "One domain per line. In Smart mode these go through the Iran proxy (so they see an Iran IP), like the built-in Iranian sites. Subdomains are included automatically."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        // An outlined field: a thin outline, thicker in the primary colour
        // while the field has the keyboard focus.
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(4, Math.min(8, field.lineCount)) * 22 + 24
            background: Rectangle {
                objectName: "domainsFieldOutline"
                radius: 4
                color: "transparent"
                border.width: field.activeFocus ? 2 : 1
                border.color: !(typeof Theme !== "undefined" && Theme) ? "grey"
                              : field.activeFocus ? Theme.colors.primary : Theme.colors.outline
            }

            TextArea {
                id: field
                objectName: "domainsField"
                background: null
                padding: 12
                focus: true
                text: dialog.model ? dialog.model.initialText : ""
                placeholderText: "example.com\nmybank.com"
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.NoWrap
                Component.onCompleted: forceActiveFocus()
            }
        }
    }

    footer: SettingDialogButtons {
        DialogTextButton {
            objectName: "cancelButton"
            text: "Cancel"
            onClicked: dialog.model.cancel()
        }
        DialogTextButton {
            objectName: "saveButton"
            text: "Save"
            onClicked: dialog.model.save(field.text)
        }
    }
}
