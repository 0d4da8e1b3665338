import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The home screen's side drawer: who is signed in (the e-mail line follows
// sign-in and sign-out), the support links, the theme mode, the ways to the
// settings, the logs and the about page, the download page, logout and exit.
// Its texts are fixed English texts; the theme-mode tile keeps its own
// translated title. Links leave the drawer open; the pages and "Logout"
// close it first. The list scrolls by the wheel too, with a scroll bar while
// it does not fit.
Drawer {
    id: drawer
    objectName: "appDrawer"
    width: Math.min(304, parent ? parent.width * 0.85 : 304)
    height: parent ? parent.height : 0
    edge: typeof Strings !== "undefined" && Strings && Strings.rightToLeft ? Qt.RightEdge : Qt.LeftEdge
    padding: 0
    Overlay.modal: ModalBarrier {}

    // The unavailable item under the pointer: a disabled item sees no hover
    // of its own, so the list's hover handler looks for it.
    readonly property Item hoveredUnavailable: hover.hovered ? unavailableAt(hover.point.position) : null

    // The disabled drawer item with a reason at `position` (in the list's
    // content, where its hover handler sits).
    function unavailableAt(position) {
        let within = items
        let at = hover.parent.mapToItem(items, position.x, position.y)
        while (within) {
            const child = within.childAt(at.x, at.y)
            if (!child)
                return null
            if (child.unavailableReason !== undefined)
                return !child.enabled && child.unavailableReason.length > 0 ? child : null
            at = within.mapToItem(child, at.x, at.y)
            within = child
        }
        return null
    }

    ToolTip {
        objectName: "drawerUnavailableTip"
        parent: drawer.hoveredUnavailable || drawer.contentItem
        visible: drawer.hoveredUnavailable !== null
        delay: 400
        text: drawer.hoveredUnavailable ? drawer.hoveredUnavailable.unavailableReason : ""
    }

    AppDrawerModel {
        id: vm
    }

    // Close the drawer, then navigate to the named route.
    function routeByName(name) {
        drawer.close()
        vm.goToRoute(name)
    }

    component DrawerItem: ItemDelegate {
        id: item
        property string iconName: ""
        property int indent: 0
        property color tint: Material.foreground
        // Why the item is unavailable; shown as its tool tip.
        property string unavailableReason: ""
        // A link that cannot open is drawn in the theme's disabled colour,
        // faded but readable, and takes no press.
        readonly property color shownTint: enabled ? tint
            : (typeof Theme !== "undefined" && Theme !== null ? Theme.disabledContent : Material.hintTextColor)
        Layout.fillWidth: true

        // The indent sits on the side the text starts from.
        leftPadding: mirrored ? 16 : 16 + indent
        rightPadding: mirrored ? 16 + indent : 16
        contentItem: RowLayout {
            spacing: 24
            Label {
                text: item.iconName
                font.family: "Material Icons"
                font.pixelSize: 24
                color: item.shownTint
            }
            Label {
                Layout.fillWidth: true
                text: item.text
                color: item.shownTint
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    component Section: ColumnLayout {
        id: section
        property string title: ""
        property string iconName: ""
        property bool expanded: true
        default property alias items: body.data
        Layout.fillWidth: true
        spacing: 0

        DrawerItem {
            objectName: "section:" + section.title
            text: section.title
            iconName: section.iconName
            onClicked: section.expanded = !section.expanded
            Label {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: section.expanded ? "expand_less" : "expand_more"
                font.family: "Material Icons"
                font.pixelSize: 24
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            visible: section.expanded
            spacing: 0
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        // The header: who is signed in.
        Rectangle {
            objectName: "drawerHeader"
            Layout.fillWidth: true
            implicitHeight: headerColumn.implicitHeight + 24 + 20
            color: "#1E3A5F"

            ColumnLayout {
                id: headerColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                anchors.topMargin: 24
                spacing: 8

                Rectangle {
                    implicitWidth: 56
                    implicitHeight: 56
                    radius: 28
                    color: Qt.rgba(1, 1, 1, 0.18)
                    Label {
                        anchors.centerIn: parent
                        text: "person"
                        font.family: "Material Icons"
                        font.pixelSize: 32
                        color: "white"
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: "User Account"
                    color: "white"
                    font.pixelSize: 18
                    font.bold: true
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    objectName: "drawerEmail"
                    Layout.fillWidth: true
                    text: vm.email
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.85)
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }

        Flickable {
            id: list
            objectName: "drawerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: items.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            // Shown for as long as part of the list is out of sight.
            ScrollBar.vertical: ScrollBar {
                objectName: "drawerScrollBar"
                policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            // A notch moves the list by one item (48 px) however slowly the
            // wheel turns (the list's own wheel flick goes by the speed of
            // the turn and hardly moves for a slow one); a touchpad moves it
            // by its pixels. Within the list's bounds.
            WheelHandler {
                objectName: "drawerWheel"
                target: null
                onWheel: event => {
                    const delta = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 48
                    const bottom = Math.max(0, list.contentHeight - list.height)
                    list.contentY = Math.max(0, Math.min(bottom, list.contentY - delta))
                    event.accepted = true
                }
            }
            // The unavailable item under the pointer, for its tool tip.
            HoverHandler {
                id: hover
            }

            ColumnLayout {
                id: items
                width: list.width
                spacing: 0

                Section {
                    title: "Support & Help"
                    iconName: "support_agent"
                    DrawerItem {
                        objectName: "drawer:contactUs"
                        text: "Contact us"
                        iconName: "contact_support"
                        indent: 16
                        enabled: vm.canOpenLink("contactUs")
                        unavailableReason: vm.unavailableReason("contactUs")
                        onClicked: vm.openLink("contactUs")
                    }
                    DrawerItem {
                        objectName: "drawer:website"
                        text: "Website"
                        iconName: "language"
                        indent: 16
                        enabled: vm.canOpenLink("website")
                        unavailableReason: vm.unavailableReason("website")
                        onClicked: vm.openLink("website")
                    }
                    DrawerItem {
                        objectName: "drawer:rateUs"
                        text: "Rate Us"
                        iconName: "thumb_up"
                        indent: 16
                        enabled: vm.canOpenLink("rateUs")
                        unavailableReason: vm.unavailableReason("rateUs")
                        onClicked: vm.openLink("rateUs")
                    }
                    DrawerItem {
                        objectName: "drawer:privacy"
                        text: "Privacy Policy"
                        iconName: "privacy_tip"
                        indent: 16
                        enabled: vm.canOpenLink("privacy")
                        unavailableReason: vm.unavailableReason("privacy")
                        onClicked: vm.openLink("privacy")
                    }
                    DrawerItem {
                        objectName: "drawer:terms"
                        text: "Terms of Service"
                        iconName: "description"
                        indent: 16
                        enabled: vm.canOpenLink("terms")
                        unavailableReason: vm.unavailableReason("terms")
                        onClicked: vm.openLink("terms")
                    }
                }

                Section {
                    title: "Preferences"
                    iconName: "tune"
                    // Lined up with the drawer's own items.
                    ThemeModePrefTile {
                        Layout.fillWidth: true
                        leftPadding: mirrored ? 16 : 32
                        rightPadding: mirrored ? 32 : 16
                        iconGap: 24
                    }
                    DrawerItem {
                        objectName: "drawer:settings"
                        text: "Settings"
                        iconName: "settings"
                        indent: 16
                        onClicked: drawer.routeByName("settings")
                    }
                    DrawerItem {
                        objectName: "drawer:logs"
                        text: "Logs"
                        iconName: "subject"
                        indent: 16
                        onClicked: drawer.routeByName("logs")
                    }
                    DrawerItem {
                        objectName: "drawer:about"
                        text: "About"
                        iconName: "info"
                        indent: 16
                        onClicked: drawer.routeByName("about")
                    }
                }

                Item {
                    implicitHeight: 8
                }

                DrawerItem {
                    objectName: "drawer:download"
                    text: "Download"
                    iconName: "download"
                    enabled: vm.canOpenLink("download")
                        unavailableReason: vm.unavailableReason("download")
                    onClicked: vm.openLink("download")
                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Repeater {
                            // Android, Apple, Windows.
                            model: ["android", "phone_iphone", "desktop_windows"]
                            delegate: Label {
                                required property string modelData
                                text: modelData
                                font.family: "Material Icons"
                                font.pixelSize: 15
                                color: Material.hintTextColor
                            }
                        }
                    }
                }
                DrawerItem {
                    objectName: "drawer:logout"
                    text: "Logout"
                    iconName: "logout"
                    tint: Theme.colors.error
                    // Not waited for; the router then shows the sign-in page.
                    onClicked: {
                        drawer.close()
                        vm.logout()
                    }
                }
                DrawerItem {
                    objectName: "drawer:exit"
                    text: "Exit"
                    iconName: "exit_to_app"
                    onClicked: vm.exitApp()
                }
            }
        }
    }
}
