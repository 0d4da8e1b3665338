import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// Normal / Smart, writing "vpn-mode"; the info button sits just after it.
Row {
    // Not "toggle": inside each button that name is the button's own
    // toggle() method.
    id: modeToggle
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
                readonly property bool selected: !!modeToggle.model && modeToggle.model.vpnMode === index
                text: modelData.icon + "  " + modelData.label
                flat: !selected
                highlighted: selected
                onClicked: if (modeToggle.model) modeToggle.model.selectVpnMode(index)
            }
        }
    }
    ModeInfoButton {
        anchors.verticalCenter: parent.verticalCenter
    }
}
