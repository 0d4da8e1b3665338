import QtQuick
import QtQuick.Controls.Material

// "Hide or exit the application?": the "Remember my choice" row (a tap on
// the row or the box flips it), "Close" (text button) and "Hide" (filled).
AppDialog {
    id: dialog
    focus: true
    titleText: Strings.tr.t("dialogs.windowClosing.alertMessage")

    contentItem: Item {
        implicitWidth: Math.max(280, rememberRow.implicitWidth)
        implicitHeight: rememberRow.implicitHeight

        MouseArea {
            objectName: "rememberRow"
            anchors.fill: rememberRow
            onClicked: dialog.model.toggleRemember()
        }

        Row {
            id: rememberRow
            // At the start edge, the right one in a right-to-left language.
            anchors.left: parent.left
            spacing: 16

            CheckBox {
                id: rememberBox
                objectName: "rememberBox"
                anchors.verticalCenter: parent.verticalCenter
                checked: dialog.model ? dialog.model.remember : false
                onClicked: {
                    checked = Qt.binding(() => dialog.model ? dialog.model.remember : false)
                    dialog.model.toggleRemember()
                }
            }

            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr.t("dialogs.windowClosing.remember")
                font.pixelSize: 16
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "closeButton"
            flat: true
            text: Strings.tr.t("common.close")
            onClicked: dialog.model.close()
        }
        Button {
            objectName: "hideButton"
            // Filled in the primary colour with its own text colour: the style's
            // highlighted button keeps white text, unreadable on the dark theme's
            // light primary.
            Material.background: (typeof Theme !== "undefined" && Theme) ? Theme.colors.primary : undefined
            Material.foreground: (typeof Theme !== "undefined" && Theme) ? Theme.colors.onPrimary : undefined
            text: Strings.tr.t("common.hide")
            onClicked: dialog.model.hide()
        }
    }
}
