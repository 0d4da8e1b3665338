import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// Normal / Smart, writing "vpn-mode"; the info button sits just after it.
// The whole row follows the text direction: right to left it reads Normal,
// Smart, "?" from the right.
Row {
    // Not "toggle": inside each button that name is the button's own
    // toggle() method.
    id: modeToggle
    property QtObject model
    spacing: 4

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
                // The selected segment is filled in the primary colour with
                // its own text colour (the style's highlighted button keeps
                // white text, unreadable on the dark theme's light primary).
                Material.background: selected && (typeof Theme !== "undefined" && Theme) ? Theme.colors.primary : "transparent"
                Material.foreground: !(typeof Theme !== "undefined" && Theme) ? undefined : selected ? Theme.colors.onPrimary : Theme.colors.onBackground
                onClicked: if (modeToggle.model) modeToggle.model.selectVpnMode(index)
            }
        }
    }
    ModeInfoButton {
        anchors.verticalCenter: parent.verticalCenter
    }
}
