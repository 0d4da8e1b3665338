import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velqor.App

// The base of every bottom sheet: it slides up from the lower edge of the
// window over a dimming barrier, on a plain surface with top corners of
// radius 32; a click outside, Escape or (unless it is fixed) dragging it
// down dismisses it (no result). A scroll-controlled sheet may take the
// window's full height, another one at most 9/16 of it. Its content keeps
// above an on-screen keyboard. Like AppDialog, it takes the window's theme,
// font and layout direction through WindowLook (App.qml).
Popup {
    id: sheet
    property QtObject model
    // Whether dragging the sheet down dismisses it.
    property bool draggable: true
    readonly property real maxSheetHeight: parent
        ? (model && model.scrollControlled ? parent.height : parent.height * 9 / 16) : 0
    // 0 hidden below the window, 1 fully up.
    property real slide: 0
    property real dragOffset: 0

    modal: true
    dim: true
    Overlay.modal: ModalBarrier {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 0
    height: Math.min(implicitHeight, maxSheetHeight)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height * slide + dragOffset : 0
    padding: 0
    topPadding: 12
    bottomPadding: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    onClosed: if (model) model.dismiss()

    enter: Transition {
        NumberAnimation { property: "slide"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "slide"; to: 0; duration: 200; easing.type: Easing.InCubic }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 32
            color: Material.dialogColor
        }
        // Square bottom corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 32
            color: Material.dialogColor
        }
        DragHandler {
            target: null
            enabled: sheet.draggable
            xAxis.enabled: false
            onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
            onActiveChanged: {
                if (!active) {
                    if (sheet.dragOffset > sheet.height / 4)
                        sheet.close()
                    sheet.dragOffset = 0
                }
            }
        }
    }
}
