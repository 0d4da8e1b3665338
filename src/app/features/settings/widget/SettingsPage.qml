import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The settings page (route "settings"): back, the title, the reset of the
// core options, the three sections and the message bar that confirms a
// reset. Every rule lives in SettingsPageModel.
Page {
    id: page
    property var entry: ({})

    SettingsPageModel {
        id: vm
    }

    background: Rectangle { color: Material.backgroundColor }

    header: ToolBar {
        Material.background: page.Material.backgroundColor
        // A tool bar's own text colour is for a coloured bar: keep the page's.
        Material.foreground: page.Material.foreground
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4

            ToolButton {
                objectName: "backButton"
                text: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                ToolTip.visible: hovered
                ToolTip.text: qsTranslate("QPlatformTheme", "Back")
                onClicked: vm.back()
            }
            Label {
                Layout.fillWidth: true
                text: Strings.tr.t("pages.settings.title")
                textFormat: Text.PlainText
                font.pixelSize: 22
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            ToolButton {
                objectName: "resetButton"
                text: "restart_alt"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                ToolTip.visible: hovered
                ToolTip.text: Strings.tr.t("pages.settings.options.reset")
                onClicked: vm.reset()
            }
        }
    }

    ListView {
        id: sections
        objectName: "sections"
        anchors.fill: parent
        clip: true
        model: vm.sections
        delegate: ItemDelegate {
            required property var modelData
            required property int index
            width: ListView.view.width
            leftPadding: 16
            rightPadding: 16
            objectName: "settingsSection:" + index
            onClicked: vm.open(index)

            contentItem: RowLayout {
                spacing: 16
                Label {
                    Layout.preferredWidth: 24
                    text: modelData.icon
                    font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                    font.pixelSize: 24
                    horizontalAlignment: Text.AlignHCenter
                }
                Label {
                    Layout.fillWidth: true
                    text: modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    text: LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                    font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                    font.pixelSize: 24
                    color: Material.hintTextColor
                }
            }
        }
    }

    // The message bar at the bottom of the page.
    Rectangle {
        objectName: "messageBar"
        visible: vm.messageVisible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        height: 48
        radius: 4
        color: Material.theme === Material.Dark ? "#e6e1e5" : "#313033"

        Label {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            text: vm.messageText
            textFormat: Text.PlainText
            color: Material.theme === Material.Dark ? "#313033" : "#f4eff4"
        }
    }
}
