import QtQuick
import QtQuick.Controls.Material

// The base of every dialog: modal over the whole window with the dimming
// barrier; Escape or a click outside dismisses it (no result). Popups live
// in the window's overlay and do not inherit its right-to-left layout, so
// the content, header and footer take it from `rightToLeft`.
Dialog {
    id: dialog
    property QtObject model
    readonly property bool rightToLeft: typeof Strings !== "undefined" && Strings !== null && Strings.rightToLeft
    // A plain-text title (outside text never renders as rich text).
    property string titleText: ""

    modal: true
    dim: true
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
        LayoutMirroring.enabled: dialog.rightToLeft
    }

    Component.onCompleted: {
        if (contentItem) {
            contentItem.LayoutMirroring.enabled = Qt.binding(() => dialog.rightToLeft)
            contentItem.LayoutMirroring.childrenInherit = true
        }
        if (footer) {
            footer.LayoutMirroring.enabled = Qt.binding(() => dialog.rightToLeft)
            footer.LayoutMirroring.childrenInherit = true
        }
    }
}
