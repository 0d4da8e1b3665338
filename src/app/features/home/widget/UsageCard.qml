import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The active profile's usage: days left, traffic and its progress.
Pane {
    id: card
    property QtObject model
    Material.elevation: 1
    Material.background: Theme.colors.surface
    padding: 16

    background: Rectangle {
        radius: 12
        color: Theme.colors.surface
        border.color: Theme.colors.outlineVariant
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                text: "◈"
                color: Theme.colors.primary
            }
            Label {
                objectName: "usageTitle"
                Layout.fillWidth: true
                text: card.model ? card.model.profileName : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.weight: Font.Medium
            }
            Label {
                objectName: "usageDaysLeft"
                visible: text.length > 0
                text: card.model ? card.model.daysLeft : ""
                color: Theme.colors.onSurfaceVariant
            }
        }
        ProgressBar {
            Layout.fillWidth: true
            visible: card.model && card.model.showProgress
            value: card.model ? card.model.usedRatio : 0
        }
        Label {
            objectName: "usageTraffic"
            visible: text.length > 0
            text: card.model ? card.model.trafficText : ""
            color: Theme.colors.onSurfaceVariant
        }
    }
}
