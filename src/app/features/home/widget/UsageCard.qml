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
                // At the start edge in either direction (a name in Latin
                // letters would otherwise keep to the left, against the days
                // left, right to left).
                horizontalAlignment: Text.AlignLeft
                text: card.model ? card.model.profileName : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.weight: Font.Medium
            }
            // Always in the row (empty: no width): a label that turns
            // visible while the card is being laid out was left at the
            // row's start, over the title.
            Label {
                objectName: "usageDaysLeft"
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
