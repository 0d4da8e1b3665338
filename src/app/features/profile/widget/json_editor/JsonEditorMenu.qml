import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velqor.App

// A menu of the JSON editor, always left to right. `entries` are maps of
// kind ("entry", "label" or "divider"), label, value, icon and, for a
// choice among views, checked.
AdaptiveMenuPopup {
    id: menu

    property var entries: []
    // The entry chosen, handed on once the menu has closed: closing gives
    // the focus back to the window, which would take it from a key field
    // that the entry opened for typing.
    property var pending: null

    signal chosen(string value)

    onClosed: {
        const value = pending;
        pending = null;
        if (value !== null)
            chosen(value);
    }

    rightToLeft: false
    focus: false

    Instantiator {
        model: menu.entries
        delegate: MenuItem {
            id: item

            required property var modelData
            readonly property bool divider: modelData.kind === "divider"

            objectName: "jsonEditorMenuItem"
            text: modelData.label
            enabled: modelData.kind === "entry"
            checkable: modelData.checked !== undefined
            checked: modelData.checked === true
            height: divider ? 9 : 30
            focusPolicy: Qt.NoFocus
            contentItem: Item {
                implicitWidth: label.implicitWidth
                implicitHeight: item.divider ? 1 : label.implicitHeight
                Rectangle {
                    visible: item.divider
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: Theme.colors.outlineVariant
                }
                Label {
                    id: label
                    visible: !item.divider
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: item.checkable ? item.indicator.width + 8 : 0
                    text: (item.modelData.icon ? item.modelData.icon + "  " : "") + item.modelData.label
                    textFormat: Text.PlainText
                    font.bold: item.modelData.kind === "label"
                    opacity: item.modelData.kind === "label" ? 0.7 : 1
                }
            }
            onTriggered: menu.pending = modelData.value
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
