import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// The active proxy's latency under the connection button; a tap tests again.
Item {
    id: indicator
    objectName: "activeProxyDelay"
    visible: vm.delayVisible
    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, 24)
    Accessible.name: vm.delayLabel

    ActiveProxyFooterModel {
        id: vm
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: "⚡"
        }
        ShimmerSkeleton {
            anchors.verticalCenter: parent.verticalCenter
            visible: vm.delayKind === 0
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            visible: vm.delayKind !== 0
            text: vm.delayText
            font.bold: true
            color: vm.delayKind === 1 ? Theme.colors.error : Material.foreground
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: vm.urlTest()
    }
}
