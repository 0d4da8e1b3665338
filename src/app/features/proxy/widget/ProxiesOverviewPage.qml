import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The proxies page (route "proxies"): the current group's outbounds as a
// grid of tiles, the sort menu and the latency test button.
Page {
    id: page
    objectName: "proxiesPage"
    property var entry: ({})
    readonly property QtObject overview: overviewHolder.notifier
    readonly property QtObject sorter: sortHolder.notifier

    HolderSubscription {
        id: overviewHolder
        holder: "proxiesOverviewNotifierProvider"
    }
    HolderSubscription {
        id: sortHolder
        holder: "proxiesSortNotifierProvider"
    }
    ProxiesPageModel {
        id: vm
    }

    header: ToolBar {
        Material.background: Theme.pageBackground
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            ToolButton {
                objectName: "backButton"
                text: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                font.family: "Material Icons"
                font.pixelSize: 24
                Material.foreground: Theme.colors.onBackground
                ToolTip.visible: hovered
                ToolTip.text: qsTranslate("QPlatformTheme", "Back")
                onClicked: vm.back()
            }
            Label {
                Layout.fillWidth: true
                text: Strings.tr.t("pages.proxies.title")
                color: Theme.colors.onBackground
                font.pixelSize: 22
                font.weight: Font.Medium
            }
            ToolButton {
                objectName: "sortButton"
                // The menu takes the pointer's moves: the tip goes with the
                // press and comes back only after the pointer left.
                property bool tipDismissed: false
                text: "⇅"
                font.pixelSize: 18
                ToolTip.visible: hovered && !tipDismissed
                ToolTip.text: Strings.tr.t("pages.proxies.sort")
                onPressed: tipDismissed = true
                onHoveredChanged: if (!hovered) tipDismissed = false
                onClicked: sortMenu.open()

                Menu {
                    id: sortMenu
                    y: parent.height
                    Repeater {
                        model: [Strings.tr.t("pages.proxies.sortOptions.unsorted"),
                            Strings.tr.t("pages.proxies.sortOptions.name"),
                            Strings.tr.t("pages.proxies.sortOptions.delay"),
                            Strings.tr.t("pages.proxies.sortOptions.usage")]
                        delegate: MenuItem {
                            required property int index
                            required property string modelData
                            text: modelData
                            checkable: true
                            checked: page.sorter && page.sorter.sort === index
                            onTriggered: if (page.sorter) page.sorter.updateByIndex(index)
                        }
                    }
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: page.overview !== null && page.overview.loading && !page.overview.hasError
        running: visible
    }
    Label {
        objectName: "proxiesMessage"
        anchors.centerIn: parent
        visible: text.length > 0
        textFormat: Text.PlainText
        text: !page.overview || page.overview.loading ? ""
            : page.overview.hasError ? page.overview.errorText
            : !page.overview.hasGroup ? Strings.tr.t("pages.proxies.empty") : ""
    }

    GridView {
        id: grid
        objectName: "proxiesGrid"
        anchors.fill: parent
        anchors.margins: 4
        visible: page.overview !== null && page.overview.hasGroup && !page.overview.loading
        readonly property int columns: ProxyViews.gridColumns(width)
        cellWidth: width / columns
        cellHeight: 72
        clip: true
        model: page.overview ? page.overview.items : null
        // Room below the last row for the floating button.
        footer: Item {
            width: grid.width
            height: 88
        }
        delegate: ProxyTile {
            width: grid.cellWidth
            height: grid.cellHeight
            onTapped: page.overview.changeProxyFromView(page.overview.items.groupTag, tag)
            onLongPressed: vm.showProxyInfo(index)
        }
    }

    RoundButton {
        objectName: "testDelayButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 56
        height: 56
        text: "⚡"
        font.pixelSize: 20
        // Filled in the primary colour with its own text colour: the style's
        // highlighted button keeps white text, unreadable on the dark theme's
        // light primary.
        Material.background: Theme.colors.primary
        Material.foreground: Theme.colors.onPrimary
        ToolTip.visible: hovered
        ToolTip.text: Strings.tr.t("pages.proxies.testDelay")
        onClicked: if (page.overview) page.overview.urlTestFromView()
    }
}
