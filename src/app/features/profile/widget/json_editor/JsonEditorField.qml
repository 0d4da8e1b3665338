import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velqor.App

// One inline key or value field of a row: plain text until tapped, then a
// one-line input that commits when it loses the focus or Return is pressed.
Item {
    id: field

    required property JsonEditorModel editor
    required property int row
    required property string pathText
    required property bool isKey
    required property string shownText
    required property bool editing
    required property bool wantsFocus
    property bool highlighted: false
    property int minWidth: 20
    property int maxWidth: 400
    // An empty text value keeps a tappable area.
    property bool emptyText: false

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: 24

    function takeFocus() {
        if (editing && wantsFocus && loader.item && !loader.item.activeFocus) {
            loader.item.text = editor.editText;
            loader.item.forceActiveFocus();
        }
    }

    // The model announces editing and focus one after the other.
    onWantsFocusChanged: takeFocus()

    Loader {
        id: loader
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: field.editing ? input : display
        // The input takes the focus once it stands in the tree.
        onLoaded: field.takeFocus()
    }

    Component {
        id: display

        Item {
            objectName: field.isKey ? "jsonEditorKey" : "jsonEditorValue"
            readonly property bool placeholder: field.emptyText && field.shownText === ""
            implicitWidth: placeholder ? 400 : label.implicitWidth
            implicitHeight: placeholder ? 18 : label.implicitHeight
            Rectangle {
                anchors.fill: parent
                color: field.highlighted ? Theme.colors.errorContainer : "transparent"
            }
            Label {
                id: label
                text: field.shownText
                textFormat: Text.PlainText
                font.pixelSize: 16
            }
            MouseArea {
                anchors.fill: parent
                enabled: !field.editor.readOnly
                cursorShape: Qt.IBeamCursor
                onClicked: field.editor.beginEdit(field.row, field.isKey)
            }
        }
    }

    Component {
        id: input

        TextField {
            objectName: field.isKey ? "jsonEditorKeyInput" : "jsonEditorValueInput"
            font.pixelSize: 16
            topPadding: 2
            bottomPadding: 2
            leftPadding: 2
            rightPadding: 2
            implicitHeight: 24
            implicitWidth: Math.max(field.minWidth, Math.min(field.maxWidth, contentWidth + leftPadding + rightPadding + 4))
            inputMethodHints: Qt.ImhNoPredictiveText
            selectByMouse: true
            background: Rectangle {
                color: "transparent"
                border.width: parent.activeFocus ? 1 : 0
                // Black on the light theme; a black line vanishes on the dark one.
                border.color: Theme.colors.onSurface
            }
            Component.onCompleted: text = field.wantsFocus ? field.editor.editText : field.shownText
            onTextEdited: field.editor.setEditText(text)
            // Return ends the edit as leaving the field does.
            onAccepted: focus = false
            onActiveFocusChanged: {
                if (activeFocus) {
                    field.editor.beginEdit(field.row, field.isKey);
                    field.editor.setEditText(text);
                } else {
                    field.editor.commitEdit(field.pathText, field.isKey);
                }
            }
        }
    }
}
