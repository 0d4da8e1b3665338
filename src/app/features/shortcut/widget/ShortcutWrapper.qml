import QtQuick
import Velqor.App

// The window's keyboard shortcuts, above every screen: Select presses the
// focused control, Ctrl+W hides the window, Ctrl+, is taken and does
// nothing, Ctrl+V opens the add-profile sheet with the clipboard's text. A
// focused text field keeps its own paste; a held combination repeats.
Item {
    id: wrapper
    default property alias content: holder.data

    ShortcutActions {
        id: actions
    }

    Shortcut {
        objectName: "selectShortcut"
        sequence: "Select"
        onActivated: actions.activate(wrapper.Window.activeFocusItem)
    }
    Shortcut {
        objectName: "closeWindowShortcut"
        sequence: "Ctrl+W"
        onActivated: actions.closeWindow()
    }
    Shortcut {
        objectName: "openSettingsShortcut"
        sequence: "Ctrl+,"
        onActivated: actions.openSettings()
    }
    Shortcut {
        objectName: "pasteShortcut"
        sequence: "Ctrl+V"
        onActivated: actions.paste()
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
