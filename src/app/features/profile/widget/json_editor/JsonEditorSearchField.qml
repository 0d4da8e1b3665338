import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The tree view's search: an icon, the field (focused when shown) and the
// next and previous steps.
RowLayout {
    id: search

    required property JsonEditorModel editor
    property color foreground: "white"

    spacing: 2

    Label {
        text: "⌕"
        color: search.foreground
        font.pixelSize: 18
    }

    TextField {
        id: input
        objectName: "jsonEditorSearch"
        Layout.preferredWidth: 100
        Layout.maximumWidth: 100
        placeholderText: "Search"
        inputMethodHints: Qt.ImhNoPredictiveText
        color: search.foreground
        placeholderTextColor: Qt.rgba(search.foreground.r, search.foreground.g, search.foreground.b, 0.7)
        topPadding: 4
        bottomPadding: 4
        onTextEdited: search.editor.search(text)
        Component.onCompleted: {
            if (visible)
                forceActiveFocus();
        }
        onVisibleChanged: {
            if (visible)
                forceActiveFocus();
        }
    }

    ToolButton {
        objectName: "jsonEditorNext"
        text: "↓"
        focusPolicy: Qt.NoFocus
        Material.foreground: search.foreground
        ToolTip.visible: hovered
        ToolTip.text: "Next"
        onClicked: search.editor.searchNext()
    }

    ToolButton {
        objectName: "jsonEditorPrevious"
        text: "↑"
        focusPolicy: Qt.NoFocus
        Material.foreground: search.foreground
        ToolTip.visible: hovered
        ToolTip.text: "Previous"
        onClicked: search.editor.searchPrevious()
    }
}
