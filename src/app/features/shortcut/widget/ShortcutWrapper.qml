import QtQuick
import Velqor.App

// The window's keyboard shortcuts, above every screen: Select presses the
// focused control, Ctrl+W hides the window, Ctrl+, is taken and does
// nothing, Ctrl+V opens the add-profile sheet with the clipboard's text;
// Escape, Alt+Left, Backspace and the mouse's back button take the shown
// page's way back. A focused text field keeps its own paste and Backspace;
// an open dialog, sheet, menu or the drawer keeps its Escape. A held
// combination repeats.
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

    Shortcut {
        objectName: "backShortcut"
        sequences: [StandardKey.Back, "Esc", "Backspace"]
        onActivated: actions.back()
    }
    TapHandler {
        objectName: "backMouseButton"
        acceptedButtons: Qt.BackButton
        onTapped: actions.back()
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
