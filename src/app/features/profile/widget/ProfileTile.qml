import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Layouts
import Velqor.App

// One profile of the profiles page; the list model's roles arrive as
// required properties. The active card has an outline and lies flat; the
// others are raised. A tap after the menu button selects the profile.
Pane {
    id: tile

    required property int index
    required property string profileId
    required property string name
    required property bool active
    required property bool remote
    required property string accessibleName
    required property bool hasSubscription
    required property real ratio
    required property string trafficText
    required property string trafficLabel
    required property string remainingText
    required property bool remainingAlert
    required property bool updating
    property ProfilesPageModel page: null

    objectName: "profileTile"
    padding: 0
    Material.elevation: active ? 0 : 1

    background: Rectangle {
        radius: 12
        color: Theme.colors.surface
        border.width: tile.active ? 1 : 0
        border.color: Theme.colors.outline
        layer.enabled: tile.Material.elevation > 0
        layer.effect: ElevationEffect {
            elevation: tile.Material.elevation
        }
    }

    ProfileTileModel {
        id: tileModel
        page: tile.page
        profileId: tile.profileId
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        ProfileActionButton {
            Layout.preferredWidth: 48
            Layout.fillHeight: true
            page: tile.page
            profileId: tile.profileId
        }
        Rectangle {
            objectName: "activeProfileDivider"
            visible: tile.active
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            color: Theme.colors.outline
        }
        ItemDelegate {
            id: selectArea
            objectName: "profileSelectArea"
            Layout.fillWidth: true
            topPadding: 12
            bottomPadding: 12
            leftPadding: 12
            rightPadding: 16
            Accessible.name: tile.accessibleName
            onClicked: tileModel.select()
            background: Rectangle {
                color: selectArea.down ? Qt.rgba(0, 0, 0, 0.06) : "transparent"
                radius: 12
            }

            contentItem: ColumnLayout {
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        objectName: "profileName"
                        Layout.fillWidth: true
                        text: tile.name
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: 16
                        font.weight: tile.active ? Font.Medium : Font.Normal
                        color: Theme.colors.onSurface
                    }
                    BusyIndicator {
                        visible: tile.updating
                        running: visible
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        padding: 0
                    }
                }
                RemainingTrafficIndicator {
                    objectName: "remainingTrafficIndicator"
                    visible: tile.hasSubscription
                    Layout.fillWidth: true
                    ratio: tile.ratio
                }
                ProfileSubscriptionInfo {
                    visible: tile.hasSubscription
                    Layout.fillWidth: true
                    trafficText: tile.trafficText
                    trafficLabel: tile.trafficLabel
                    remainingText: tile.remainingText
                    remainingAlert: tile.remainingAlert
                }
            }
        }
    }
}
