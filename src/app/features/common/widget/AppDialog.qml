import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velqor.App

// The base of every dialog: modal over the whole window with the dimming
// barrier; Escape or a click outside dismisses it (no result). The window's
// theme, font and layout direction reach it through WindowLook (App.qml).
Dialog {
    id: dialog
    property QtObject model
    // A plain-text title (outside text never renders as rich text).
    property string titleText: ""

    modal: true
    dim: true
    Overlay.modal: ModalBarrier {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    onClosed: if (model) model.dismiss()

    header: Label {
        visible: dialog.titleText.length > 0
        text: dialog.titleText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 20
        font.weight: Font.Medium
        padding: 24
        bottomPadding: 0
        horizontalAlignment: Text.AlignLeft
    }
}
