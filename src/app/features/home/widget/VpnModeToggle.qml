import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// Normal / Smart, writing "vpn-mode"; the info button sits just after it.
Row {
    id: toggle
    property QtObject model
    spacing: 4
    LayoutMirroring.enabled: false

    Row {
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: [{"icon": "⊕", "label": "Normal"}, {"icon": "✦", "label": "Smart"}]
            delegate: Button {
                required property int index
                required property var modelData
                objectName: "vpnMode:" + modelData.label
                readonly property bool selected: !!toggle.model && toggle.model.vpnMode === index
                text: modelData.icon + "  " + modelData.label
                flat: !selected
                highlighted: selected
                onClicked: if (toggle.model) toggle.model.selectVpnMode(index)
            }
        }
    }
    ModeInfoButton {
        anchors.verticalCenter: parent.verticalCenter
    }
}
