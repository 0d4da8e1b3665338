import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The home page (route "home"): title bar with the drawer's menu button and
// the ways to the profiles page (wide windows with a stored profile) and to
// the proxies page, notice banner, usage card, mode toggle,
// connection button, delay indicator and the active-proxy card, on the
// faint background image. Its state is HomePageModel's.
Page {
    id: page
    objectName: "homePage"
    property var entry: ({})

    HomePageModel {
        id: vm
    }

    // The side drawer, made when the menu button first opens it.
    Loader {
        id: drawer
        active: false
        sourceComponent: AppDrawer {
            parent: Overlay.overlay
            // Opened by the menu button only, not by a swipe from the edge
            // (which would reach it from every page).
            dragMargin: 0
        }

        function open() {
            active = true
            item.open()
        }
    }

    header: ToolBar {
        Material.background: Theme.pageBackground
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 8
            ToolButton {
                objectName: "drawerButton"
                text: "menu"
                font.family: "Material Icons"
                font.pixelSize: 24
                Material.foreground: Theme.colors.onBackground
                Accessible.name: "Menu"
                onClicked: drawer.open()
            }
            Image {
                source: "qrc:/Velqor/App/assets/images/logo_blue.svg"
                sourceSize.width: 56
                sourceSize.height: 56
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
            }
            Label {
                objectName: "homeTitle"
                text: "Velqor"
                color: Theme.colors.onBackground
                font.pixelSize: 22
                font.weight: Font.Medium
            }
            // AppVersionLabel: nothing when the version text is blank.
            Rectangle {
                visible: vm.version.trim().length > 0
                radius: 4
                color: Theme.colors.secondaryContainer
                implicitWidth: versionText.implicitWidth + 8
                implicitHeight: versionText.implicitHeight + 4
                Accessible.name: Strings.tr.t("common.version")
                Label {
                    id: versionText
                    anchors.centerIn: parent
                    text: vm.version
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.colors.onSecondaryContainer
                }
            }
            Item {
                Layout.fillWidth: true
            }
            // The way to the profiles page, while the router has it.
            ToolButton {
                objectName: "profilesButton"
                visible: vm.canOpenProfiles
                text: "view_list"
                font.family: "Material Icons"
                font.pixelSize: 24
                Material.foreground: Theme.colors.onBackground
                Accessible.name: Strings.tr.t("pages.profiles.viewAllProfiles")
                ToolTip.visible: hovered
                ToolTip.text: Strings.tr.t("pages.profiles.viewAllProfiles")
                onClicked: vm.openProfiles()
            }
            ToolButton {
                objectName: "proxiesButton"
                text: "dns"
                font.family: "Material Icons"
                font.pixelSize: 24
                Material.foreground: Theme.colors.onBackground
                ToolTip.visible: hovered
                ToolTip.text: Strings.tr.t("pages.proxies.title")
                onClicked: vm.openProxies()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        NoticeBanner {
            Layout.fillWidth: true
            model: vm
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            // The background: faint, darkened in the dark theme and
            // lightened in the light one.
            Image {
                anchors.fill: parent
                source: "qrc:/Velqor/App/assets/images/background.svg"
                fillMode: Image.PreserveAspectCrop
                opacity: 0.12
            }
            Rectangle {
                anchors.fill: parent
                color: Theme.dark ? "black" : "white"
                opacity: 0.25
            }

            Flickable {
                id: scroller
                anchors.fill: parent
                contentWidth: width
                contentHeight: Math.max(height + 1, body.implicitHeight)
                boundsBehavior: Flickable.DragOverBounds

                ColumnLayout {
                    id: body
                    width: Math.min(scroller.width, 600)
                    x: (scroller.width - width) / 2
                    height: Math.max(scroller.height, implicitHeight)
                    spacing: 8

                    UsageCard {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        visible: vm.hasUsageCard
                        model: vm
                    }

                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumHeight: centre.implicitHeight + footer.implicitHeight + 32

                        ColumnLayout {
                            id: centre
                            anchors.centerIn: parent
                            anchors.verticalCenterOffset: -footer.height / 2
                            spacing: 16

                            VpnModeToggle {
                                Layout.alignment: Qt.AlignHCenter
                                model: vm
                            }
                            ConnectionButton {
                                Layout.alignment: Qt.AlignHCenter
                            }
                            // The latency line keeps its room while it is
                            // hidden, so that the toggle and the button stay
                            // where they are as a connection comes up.
                            Item {
                                objectName: "activeProxyDelaySlot"
                                Layout.alignment: Qt.AlignHCenter
                                implicitWidth: delay.implicitWidth
                                implicitHeight: Math.max(24, delay.implicitHeight)

                                ActiveProxyDelayIndicator {
                                    id: delay
                                    anchors.centerIn: parent
                                }
                            }
                        }

                        ActiveProxyFooter {
                            id: footer
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 16
                        }
                    }
                }
            }
        }
    }
}
