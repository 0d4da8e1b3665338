import QtQuick
import Velqor.App

// The row of the two big buttons, 16 pixels apart and from the edges:
// Clipboard adds what the clipboard holds, Manually opens the form.
Item {
    id: buttons
    property QtObject model
    property real buttonHeight
    readonly property real buttonWidth: (width - 48) / 2

    Row {
        x: 16
        spacing: 16

        FixBtn {
            objectName: "add_from_clipboard_button"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            label: Strings.tr.t("common.clipboard")
            glyph: "content_paste"
            mobile: buttons.model ? buttons.model.mobile : false
            onTapped: buttons.model.addFromClipboard()
        }
        FixBtn {
            objectName: "add_manually_button"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            label: Strings.tr.t("common.manually")
            glyph: "add"
            mobile: buttons.model ? buttons.model.mobile : false
            onTapped: buttons.model.goManual()
        }
    }
}
