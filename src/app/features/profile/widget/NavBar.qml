import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The options page's bottom bar: "Free" with its switch, and at the far end
// the "Help" chip, which explains how to get a first profile.
Item {
    id: bar
    property QtObject model

    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16

        RowLayout {
            objectName: "free"
            spacing: 4
            Label {
                text: Strings.tr.t("common.free")
                textFormat: Text.PlainText
            }
            Switch {
                objectName: "freeSwitch"
                indicator: AppSwitchIndicator { control: parent }
                checked: bar.model ? bar.model.freeOn : false
                onToggled: {
                    const wanted = checked
                    // The switch shows the holder's state, not the tap.
                    checked = Qt.binding(() => bar.model ? bar.model.freeOn : false)
                    bar.model.setFreeSwitch(wanted)
                }
            }
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "help"
            flat: true
            text: Strings.tr.t("common.help")
            icon.source: ""
            Material.foreground: Material.accent
            leftPadding: 12
            rightPadding: 12
            contentItem: Row {
                spacing: 6
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "help_outline"
                    font.family: "Material Icons"
                    font.capitalization: Font.MixedCase
                    font.pixelSize: 18
                    color: Material.accent
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Strings.tr.t("common.help")
                    textFormat: Text.PlainText
                    color: Material.accent
                }
            }
            background: Rectangle {
                implicitHeight: 32
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: Material.dividerColor
            }
            onClicked: bar.model.showHelp()
        }
    }
}
