import QtQuick
import QtQuick.Controls
import Velqor.App

// The toast overlay of the root view: its child fills it, and the toasts of
// `model` (ToastOverlayModel) stand above it, newest at the bottom: those of
// InAppNotificationController at the bottom start corner (bottom right in a
// right-to-left layout), custom toasts at the bottom left corner. The toasts
// stand in the window's overlay above every dialog and sheet and their
// dimming.
Item {
    id: overlay

    default property alias content: holder.data
    property var model: null
    property bool rightToLeft: false

    Item {
        id: holder
        anchors.fill: parent
    }

    Item {
        id: toastLayer
        objectName: "toastLayer"
        parent: overlay.Overlay.overlay ? overlay.Overlay.overlay : overlay
        anchors.fill: parent
        z: 1000000
        LayoutMirroring.enabled: overlay.rightToLeft
        LayoutMirroring.childrenInherit: true
        // The layer spans the window only to place its toasts in the
        // corners; the rest of it is not there for the pointer. Standing
        // outside any popup, it would otherwise be the first to meet each
        // wheel turn, which the overlay then stops for the open modal popup
        // below (the drawer's list, a dialog's or a sheet's) never scrolled.
        containmentMask: QtObject {
            function contains(point: point): bool {
                return false
            }
        }

        Column {
            id: startToasts
            objectName: "bottomStartToasts"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 16
            spacing: 8
            z: 1

            Repeater {
                model: overlay.model
                delegate: ToastCard {
                    required property bool bottomLeft
                    visible: !bottomLeft
                    objectName: bottomLeft ? "" : "toast_" + type
                    maximumWidth: overlay.width - 32
                    rightToLeft: overlay.rightToLeft
                }
            }
        }

        Column {
            objectName: "bottomLeftToasts"
            // Bottom left whatever the layout direction.
            LayoutMirroring.enabled: false
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 16
            // Above the bottom start toasts when they share the corner.
            anchors.bottomMargin: !overlay.rightToLeft && startToasts.height > 0 ? 16 + startToasts.height + 8 : 16
            spacing: 8
            z: 1

            Repeater {
                model: overlay.model
                delegate: ToastCard {
                    required property bool bottomLeft
                    visible: bottomLeft
                    objectName: bottomLeft ? "toast_" + type : ""
                    maximumWidth: overlay.width - 32
                    rightToLeft: overlay.rightToLeft
                }
            }
        }
    }
}
