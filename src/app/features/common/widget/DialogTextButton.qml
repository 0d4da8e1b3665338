import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// An action of a settings dialog: a text button (Cancel, Reset and the
// confirming action alike), pressed by Enter and Return as by Space, with a
// ring in the primary colour while it has the keyboard focus.
Button {
    id: control
    flat: true
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Rectangle {
        objectName: "focusRing"
        x: control.leftInset
        y: control.topInset
        width: control.width - control.leftInset - control.rightInset
        height: control.height - control.topInset - control.bottomInset
        radius: 4
        color: "transparent"
        border.width: 2
        border.color: control.Material.accentColor
        visible: control.visualFocus
    }
}
