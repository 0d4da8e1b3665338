import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// The hosting organisation's round badge; nothing when no keyword matches.
Rectangle {
    id: root
    property string organisation
    property real size: 16
    readonly property var badge: ProxyViews.organisationBadge(organisation)
    readonly property bool found: badge.keyword !== undefined

    width: found ? size : 0
    height: found ? size : 0
    radius: size / 2
    color: found ? badge.color : "transparent"
    Accessible.name: Strings.tr.t("pages.proxies.ipInfo.organization") + " " + organisation

    // No brand-icon set is packaged: the keyword's initial stands in for it.
    Label {
        anchors.centerIn: parent
        visible: root.found
        text: root.found ? root.badge.keyword.charAt(0).toUpperCase() : ""
        color: "white"
        font.bold: true
        font.pixelSize: Math.max(6, root.size - 6)
    }
}
