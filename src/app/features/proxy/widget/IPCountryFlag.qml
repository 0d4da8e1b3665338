import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// A round country flag with the organisation's badge over it; a generic
// icon without a country code.
Item {
    id: root
    property string countryCode
    property string organisation
    property real size: 32
    property real padding: 0

    implicitWidth: size + 2 * padding
    implicitHeight: size + 2 * padding
    Accessible.name: Strings.tr.t("pages.proxies.ipInfo.country")

    Label {
        anchors.centerIn: parent
        visible: root.countryCode.length === 0
        text: "◍"
        font.pixelSize: root.size * 0.8
    }
    Image {
        x: root.padding
        y: root.padding
        width: root.size
        height: root.size
        visible: root.countryCode.length > 0
        source: ProxyViews.flagImage(root.countryCode)
        sourceSize.width: root.size * 2
        sourceSize.height: root.size * 2
    }
    OrganisationFlag {
        visible: root.countryCode.length > 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.padding
        organisation: root.organisation
        size: root.size / 2.5
    }
}
