import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velqor.App

// One row of the JSON editor's tree, 30 px high: the options button, the
// indentation, the expand toggle and label of an object or list, or the key
// and value of a scalar. Everything shown comes from the model's roles.
Item {
    id: rowView

    required property JsonEditorModel editor
    required property int index
    required property string pathText
    required property string kind
    required property bool inList
    required property string keyText
    required property bool keyHighlighted
    required property bool expanded
    required property string summary
    required property string valueText
    required property string valueType
    required property bool boolValue
    required property var choices
    required property int choiceIndex
    required property string choiceHint
    required property int indent
    required property int fieldMinWidth
    required property int keyMaxWidth
    required property int valueMaxWidth
    required property bool keyEditing
    required property bool valueEditing
    required property bool wantsFocus

    readonly property bool container: kind !== "scalar"

    objectName: "jsonEditorRow"
    height: 30
    implicitWidth: line.implicitWidth

    Row {
        id: line
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Item {
            width: 10
            height: 1
        }

        ToolButton {
            objectName: "jsonEditorOptions"
            width: 24
            height: 24
            padding: 0
            anchors.verticalCenter: parent.verticalCenter
            enabled: !rowView.editor.readOnly
            opacity: enabled ? 1 : 0
            focusPolicy: Qt.NoFocus
            text: "+"
            font.pixelSize: 14
            ToolTip.visible: hovered
            ToolTip.text: "Add new object"
            onClicked: {
                options.entries = rowView.editor.menuEntries(rowView.index);
                options.popup(this, 0, height);
            }
            JsonEditorMenu {
                id: options
                onChosen: value => rowView.editor.select(rowView.index, value)
            }
        }

        Item {
            width: rowView.indent + (rowView.container ? 0 : 20)
            height: 1
        }

        Label {
            objectName: "jsonEditorToggle"
            visible: rowView.container
            width: 16
            anchors.verticalCenter: parent.verticalCenter
            text: rowView.expanded ? "▾" : "▸"
            font.pixelSize: 16
            MouseArea {
                anchors.fill: parent
                onClicked: rowView.editor.toggle(rowView.index)
            }
        }

        Item {
            visible: rowView.container
            width: 10
            height: 1
        }

        // The index of a list element: plain text, highlighted when its text
        // was matched; with an object or list it toggles the row.
        Label {
            objectName: "jsonEditorIndex"
            visible: rowView.inList
            anchors.verticalCenter: parent.verticalCenter
            text: rowView.keyText
            textFormat: Text.PlainText
            font.pixelSize: 16
            background: Rectangle {
                color: rowView.keyHighlighted ? Theme.colors.secondaryContainer : "transparent"
            }
            MouseArea {
                anchors.fill: parent
                enabled: rowView.container
                onClicked: rowView.editor.toggle(rowView.index)
            }
        }

        JsonEditorField {
            visible: !rowView.inList
            anchors.verticalCenter: parent.verticalCenter
            editor: rowView.editor
            row: rowView.index
            pathText: rowView.pathText
            isKey: true
            shownText: rowView.keyText
            editing: rowView.keyEditing
            wantsFocus: rowView.wantsFocus && rowView.keyEditing && !rowView.valueEditing
            highlighted: rowView.keyHighlighted
            minWidth: rowView.fieldMinWidth
            maxWidth: rowView.keyMaxWidth
        }

        Label {
            visible: !rowView.container
            anchors.verticalCenter: parent.verticalCenter
            text: " :"
            font.pixelSize: 16
        }

        Item {
            width: 5
            height: 1
        }

        Label {
            objectName: "jsonEditorSummary"
            visible: rowView.container
            anchors.verticalCenter: parent.verticalCenter
            text: rowView.summary
            textFormat: Text.PlainText
            font.pixelSize: 16
            opacity: 0.75
            MouseArea {
                anchors.fill: parent
                enabled: rowView.inList
                onClicked: rowView.editor.toggle(rowView.index)
            }
        }

        // The value: a drop-down for a known key path, a check box for a
        // boolean, otherwise an inline field.
        Item {
            visible: !rowView.container && rowView.choices.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: choice.width * 0.75
            height: choice.height * 0.75
            ComboBox {
                id: choice
                objectName: "jsonEditorChoice"
                scale: 0.75
                transformOrigin: Item.TopLeft
                enabled: !rowView.editor.readOnly
                focusPolicy: Qt.NoFocus
                model: rowView.choices
                currentIndex: rowView.choiceIndex
                displayText: currentIndex < 0 ? rowView.choiceHint : currentText
                implicitContentWidthPolicy: ComboBox.WidestTextWhenCompleted
                onActivated: index => rowView.editor.setChoice(rowView.index, rowView.choices[index])
            }
        }

        Row {
            visible: !rowView.container && rowView.choices.length === 0 && rowView.valueType === "boolean"
            anchors.verticalCenter: parent.verticalCenter
            Item {
                width: check.width * 0.75
                height: check.height * 0.75
                CheckBox {
                    id: check
                    objectName: "jsonEditorCheck"
                    scale: 0.75
                    transformOrigin: Item.TopLeft
                    enabled: !rowView.editor.readOnly
                    focusPolicy: Qt.NoFocus
                    checked: rowView.boolValue
                    onToggled: rowView.editor.setBool(rowView.index, checked)
                }
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: rowView.boolValue ? "true" : "false"
                font.pixelSize: 16
            }
        }

        JsonEditorField {
            visible: !rowView.container && rowView.choices.length === 0 && rowView.valueType !== "boolean"
            anchors.verticalCenter: parent.verticalCenter
            editor: rowView.editor
            row: rowView.index
            pathText: rowView.pathText
            isKey: false
            shownText: rowView.valueText
            editing: rowView.valueEditing
            wantsFocus: rowView.wantsFocus && rowView.valueEditing
            minWidth: rowView.fieldMinWidth
            maxWidth: rowView.valueMaxWidth
            emptyText: rowView.valueType === "string"
        }

        Item {
            width: 5
            height: 1
        }
    }
}
