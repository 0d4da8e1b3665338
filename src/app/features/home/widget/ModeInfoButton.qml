import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The help button beside the mode toggle and its "Smart vs Normal" dialog.
ToolButton {
    id: button
    objectName: "modeInfoButton"
    text: "?"
    font.bold: true
    ToolTip.visible: hovered
    ToolTip.text: "What's Normal vs Smart?"
    onClicked: {
        dialog.active = true
        dialog.item.open()
    }

    // Made when the button is first pressed.
    Loader {
        id: dialog
        active: false
        sourceComponent: AppDialog {
            id: info
            objectName: "modeInfoDialog"
            parent: Overlay.overlay
            titleText: "Smart vs Normal"
            width: Math.min(parent ? parent.width - 48 : 480, 480)

            contentItem: ColumnLayout {
                id: rows
                spacing: 16
                Repeater {
                    model: [{
                            "icon": "✦",
                            "title": "Smart  ·  Recommended",
                            "text": "Iranian sites and apps (like your bank, Snapp or Digikala) open as if you're inside Iran, while Telegram, Instagram, YouTube and everything else keep working normally. Best for most people."
                        }, {
                            "icon": "⊕",
                            "title": "Normal",
                            "text": "Sends everything through Iran, so you appear fully inside the country. Only needed for the rare Iranian site that won't open in Smart. While it's on, Telegram, Instagram and YouTube won't work."
                        }]
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: info.availableWidth
                        spacing: 12
                        Label {
                            Layout.alignment: Qt.AlignTop
                            text: modelData.icon
                            font.pixelSize: 20
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Label {
                                text: modelData.title
                                font.bold: true
                                horizontalAlignment: Text.AlignLeft
                            }
                            Label {
                                Layout.fillWidth: true
                                Layout.preferredWidth: info.availableWidth - 44
                                text: modelData.text
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                    }
                }
            }

            footer: DialogButtonBox {
                Button {
                    objectName: "gotItButton"
                    flat: true
                    text: "Got it"
                    onClicked: info.close()
                }
            }
        }
    }
}
