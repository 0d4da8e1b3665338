import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The profiles page (route "profiles"): every stored profile as a tile,
// the refresh of all subscriptions, the sort dialog and the add-profile
// sheet. The tiles come from an in-place list model, so a change keeps the
// tiles and the scroll position.
Page {
    id: page
    objectName: "profilesPage"
    property var entry: ({})

    ProfilesPageModel {
        id: vm
    }

    header: ToolBar {
        Material.background: page.Material.backgroundColor
        Material.foreground: page.Material.foreground
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8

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
                text: Strings.tr.t("pages.profiles.title")
                textFormat: Text.PlainText
                font.pixelSize: 22
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            ToolButton {
                objectName: "updateSubscriptionsButton"
                text: "update"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                ToolTip.visible: hovered
                ToolTip.text: Strings.tr.t("pages.profiles.updateSubscriptions")
                onClicked: vm.updateSubscriptions()
            }
            ToolButton {
                objectName: "sortProfilesButton"
                text: "sort"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                ToolTip.visible: hovered
                ToolTip.text: Strings.tr.t("common.sort")
                onClicked: vm.sort()
            }
        }
    }

    SliverLoadingBodyPlaceholder {
        objectName: "profilesLoading"
        anchors.fill: parent
        visible: vm.loading
    }
    SliverErrorBodyPlaceholder {
        objectName: "profilesError"
        anchors.fill: parent
        visible: !vm.loading && vm.errorText.length > 0
        message: vm.errorText
    }

    ListView {
        id: list
        objectName: "profilesList"
        anchors.fill: parent
        visible: !vm.loading && vm.errorText.length === 0
        model: vm.profiles
        spacing: 12
        topMargin: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Room after the last tile, so that the add button covers none.
        footer: Item {
            width: list.width
            height: 88
        }
        delegate: ProfileTile {
            x: 16
            width: list.width - 32
            page: vm
        }
        ScrollBar.vertical: ScrollBar {}
    }

    Button {
        id: addButton
        objectName: "addProfileButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 56
        leftPadding: 16
        rightPadding: 20
        highlighted: true
        Material.background: Theme.colors.primary
        Material.elevation: 6
        text: Strings.tr.t("pages.profiles.add")
        contentItem: RowLayout {
            spacing: 12
            Label {
                text: "add"
                font.family: "Material Icons"
                font.pixelSize: 24
                color: Theme.colors.onPrimary
            }
            Label {
                text: addButton.text
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.colors.onPrimary
            }
        }
        onClicked: vm.addProfile()
    }
}
