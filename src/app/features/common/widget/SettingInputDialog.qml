import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts

// One line of text for a setting, with Reset, Cancel and OK. With
// suggestions the field offers those matching the typed text; Select,
// Enter or Tab in it moves the focus to OK. Without, Enter moves there.
// A focused button shows its focus ring and is pressed by Enter as by
// Space.
AppDialog {
    id: dialog
    titleText: model ? model.title : ""
    width: 400

    contentItem: ColumnLayout {
        spacing: 4

        TextField {
            id: field
            objectName: "inputField"
            Layout.fillWidth: true
            focus: true
            text: dialog.model ? dialog.model.initialText : ""
            placeholderText: dialog.model && !dialog.model.hasSuggestions ? dialog.model.title : ""
            inputMethodHints: dialog.model && dialog.model.digitsOnly ? Qt.ImhDigitsOnly : Qt.ImhNone
            horizontalAlignment: dialog.model && dialog.model.hasSuggestions ? Text.AlignLeft : undefined
            onTextEdited: {
                const kept = dialog.model.filterInput(text)
                if (kept !== text)
                    text = kept
            }
            Keys.onPressed: event => {
                if (!dialog.model)
                    return
                const moves = dialog.model.hasSuggestions ? dialog.model.isSelectKey(event.key)
                                                          : event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                if (moves) {
                    // As by Tab: the button shows that it has the focus.
                    okButton.forceActiveFocus(Qt.TabFocusReason)
                    event.accepted = true
                }
            }
        }

        ListView {
            id: suggestions
            objectName: "suggestions"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 160)
            visible: dialog.model && dialog.model.hasSuggestions && field.activeFocus
            clip: true
            model: dialog.model && dialog.model.hasSuggestions ? dialog.model.suggestionsFor(field.text) : []
            delegate: ItemDelegate {
                required property string modelData
                width: ListView.view.width
                height: 32
                contentItem: Label {
                    text: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    LayoutMirroring.enabled: false
                }
                onClicked: {
                    field.text = modelData
                    field.deselect()
                }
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
            text: qsTranslate("QPlatformTheme", "Cancel")
            onClicked: dialog.model.cancel()
        }
        DialogTextButton {
            id: okButton
            objectName: "okButton"
            text: qsTranslate("QPlatformTheme", "OK")
            onClicked: dialog.model.ok(field.text)
        }
    }
}
