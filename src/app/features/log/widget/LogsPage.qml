import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The logs page (route "logs"): the core's live log, newest at the bottom,
// with a text and a level filter, pause or resume, clear and sharing of the
// log files.
Page {
    id: page
    objectName: "logsPage"
    property var entry: ({})
    readonly property QtObject overview: overviewHolder.notifier

    background: Rectangle { color: Material.backgroundColor }

    HolderSubscription {
        id: overviewHolder
        holder: "logsOverviewNotifierProvider"
    }
    LogsPageModel {
        id: vm
    }

    header: ToolBar {
        Material.background: page.Material.backgroundColor
        Material.foreground: page.Material.foreground
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: vm.canGoBack ? 4 : 16
            anchors.rightMargin: 8

            ToolButton {
                objectName: "backButton"
                visible: vm.canGoBack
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
                text: Strings.tr.t("pages.logs.title")
                textFormat: Text.PlainText
                font.pixelSize: 22
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            ToolButton {
                objectName: "pauseButton"
                readonly property bool paused: page.overview !== null && page.overview.paused
                text: paused ? "play_arrow" : "pause"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                ToolTip.visible: hovered
                ToolTip.text: paused ? Strings.tr.t("common.resume") : Strings.tr.t("common.pause")
                onClicked: {
                    if (!page.overview) return;
                    if (paused) page.overview.resume(); else page.overview.pause();
                }
            }
            ToolButton {
                objectName: "clearButton"
                text: "clear_all"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                ToolTip.visible: hovered
                ToolTip.text: Strings.tr.t("common.clear")
                onClicked: if (page.overview) page.overview.clearFromView()
            }
            ToolButton {
                objectName: "shareButton"
                text: "more_vert"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                ToolTip.visible: hovered
                ToolTip.text: Strings.tr.t("common.share")
                onClicked: shareMenu.open()

                Menu {
                    id: shareMenu
                    objectName: "shareMenu"
                    y: parent.height
                    MenuItem {
                        objectName: "shareCoreLogs"
                        text: Strings.tr.t("pages.logs.shareCoreLogs")
                        onTriggered: vm.shareCoreLogsFromView()
                    }
                    MenuItem {
                        objectName: "shareAppLogs"
                        text: Strings.tr.t("pages.logs.shareAppLogs")
                        onTriggered: vm.shareAppLogsFromView()
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The filters, pinned above the list.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 12

            TextField {
                id: filterField
                objectName: "filterField"
                Layout.fillWidth: true
                placeholderText: Strings.tr.t("common.filter")
                Component.onCompleted: text = page.overview ? page.overview.filter : ""
                onTextEdited: if (page.overview) page.overview.filterMessage(text)
            }
            ComboBox {
                id: levelChoice
                objectName: "levelChoice"
                model: [Strings.tr.t("common.all"), "trace", "debug", "info", "warn"]
                currentIndex: page.overview ? page.overview.levelFilterIndex : 0
                onActivated: index => { if (page.overview) page.overview.filterLevelByIndex(index); }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SliverLoadingBodyPlaceholder {
                objectName: "logsLoading"
                anchors.fill: parent
                visible: page.overview === null || (page.overview.loading && !page.overview.idle)
            }
            // No core runs: nothing will come until a connection starts one.
            Label {
                objectName: "logsIdle"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, implicitWidth)
                visible: page.overview !== null && page.overview.idle
                text: "The core's log appears here once connected."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                opacity: 0.7
            }
            SliverErrorBodyPlaceholder {
                objectName: "logsError"
                anchors.fill: parent
                visible: page.overview !== null && page.overview.hasError
                message: page.overview ? page.overview.errorText : ""
            }
            ListView {
                id: list
                objectName: "logsList"
                anchors.fill: parent
                visible: page.overview !== null && !page.overview.loading && !page.overview.hasError
                clip: true
                // Row 0 is the newest: laid out from the bottom, the view
                // opens there.
                verticalLayoutDirection: ListView.BottomToTop
                model: page.overview ? page.overview.items : null
                ScrollBar.vertical: ScrollBar {}
                delegate: ItemDelegate {
                    id: row
                    required property string level
                    required property color levelColor
                    required property string time
                    required property string message
                    width: ListView.view.width
                    padding: 0
                    topPadding: 6
                    bottomPadding: 6
                    leftPadding: 16
                    rightPadding: 16
                    contentItem: ColumnLayout {
                        spacing: 2
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                Layout.fillWidth: true
                                text: row.level
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignLeft
                                color: row.levelColor
                                font.pixelSize: 12
                                font.weight: Font.Medium
                            }
                            Label {
                                text: row.time
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                opacity: 0.7
                            }
                        }
                        Label {
                            objectName: "logMessage"
                            Layout.fillWidth: true
                            text: row.message
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                        }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: Material.dividerColor
                    }
                }
            }
        }
    }
}
