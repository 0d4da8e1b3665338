import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The card about the connection's exit: flag with the organisation badge,
// the product name, the exit address and the local proxy badge (or the
// tunnel arrow). Shown only while connected with an active proxy.
Pane {
    id: card
    objectName: "activeProxyFooter"
    visible: vm.cardVisible
    padding: 12

    ActiveProxyFooterModel {
        id: vm
    }

    background: Rectangle {
        radius: 12
        color: Theme.colors.surface
        border.color: Theme.colors.outlineVariant
        MouseArea {
            anchors.fill: parent
            onClicked: vm.openIpCheck()
        }
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        IPCountryFlag {
            countryCode: "ir"
            organisation: vm.organisation
            size: 40
            MouseArea {
                anchors.fill: parent
                onClicked: vm.openIpCheck()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: "Velqor"
                font.bold: true
                elide: Text.ElideRight
                Accessible.name: Strings.tr.t("pages.proxies.activeProxy")
            }
            IPText {
                visible: vm.ip.length > 0
                Layout.fillWidth: true
                ip: vm.ip
                onLongPressed: vm.urlTest()
            }
            UnknownIPText {
                visible: vm.ip.length === 0
                Layout.fillWidth: true
                text: Strings.tr.t("pages.proxies.unknownIp")
                onTapped: vm.urlTest()
            }
        }
        // The local proxy address (proxy and system-proxy modes).
        Rectangle {
            objectName: "proxyPortBadge"
            visible: vm.showPortBadge
            radius: 8
            color: Theme.colors.primaryContainer
            implicitWidth: badge.implicitWidth + 16
            implicitHeight: badge.implicitHeight + 12
            ColumnLayout {
                id: badge
                anchors.centerIn: parent
                spacing: 0
                Label {
                    text: "⇄ SOCKS5 · HTTP"
                    font.pixelSize: 11
                    color: Theme.colors.onPrimaryContainer
                }
                Label {
                    LayoutMirroring.enabled: false
                    text: vm.proxyAddress + "  ⧉"
                    font.bold: true
                    color: Theme.colors.onPrimaryContainer
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: vm.copyProxyAddress()
            }
        }
        Label {
            visible: !vm.showPortBadge
            text: "→"
            font.pixelSize: 20
        }
    }
}
