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

    // Spelled out: the platform's Back binding holds Backspace under some
    // keyboard schemes, and a key listed twice in one shortcut is ambiguous
    // and never activates it.
    Shortcut {
        objectName: "backShortcut"
        sequences: ["Alt+Left", "Back", "Esc", "Backspace"]
        onActivated: actions.back()
    }
    Item {
        id: holder
        anchors.fill: parent
    }

    // Above the content: a page takes every mouse button pressed on it, so
    // a handler below would never see the back button. Only that button
    // stops here; the others pass to the content.
    Item {
        anchors.fill: parent
        TapHandler {
            objectName: "backMouseButton"
            acceptedButtons: Qt.BackButton
            gesturePolicy: TapHandler.WithinBounds
            onTapped: actions.back()
        }
    }
}
