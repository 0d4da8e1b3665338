import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// The indicator of every switch (Switch and SwitchDelegate), drawn from the
// theme: on, a handle in the colour made for the primary colour on a track
// in it; off, a handle in the theme's switch-off colour on an outlined
// track, both readable on a black page (Qt's Material style draws a pale
// grey handle on a dark grey track there). Disabled, it fades.
//
//   Switch { indicator: AppSwitchIndicator { control: parent } }
//   SwitchDelegate { indicator: AppSwitchIndicator { control: parent; trailing: true } }
Item {
    id: indicator

    property Item control
    // At the control's trailing edge (a SwitchDelegate's place), not centred.
    property bool trailing: false

    readonly property bool themed: typeof Theme !== "undefined" && Theme !== null
    readonly property bool on: control ? control.checked : false
    readonly property color onTrack: control ? control.Material.accentColor : "transparent"
    readonly property color onHandle: themed ? Theme.colors.onPrimary : "white"
    readonly property color offTrack: themed ? Theme.switchOffTrack : (control ? control.Material.switchUncheckedTrackColor : "transparent")
    readonly property color offOutline: themed ? Theme.switchOffOutline : offTrack
    readonly property color offHandle: themed ? Theme.switchOffHandle : (control ? control.Material.switchUncheckedHandleColor : "grey")

    implicitWidth: 44
    implicitHeight: 32
    x: !control ? 0 : trailing ? (control.mirrored ? control.leftPadding : control.width - width - control.rightPadding)
                               : control.leftPadding + (control.availableWidth - width) / 2
    y: control ? control.topPadding + (control.availableHeight - height) / 2 : 0
    opacity: control && !control.enabled ? 0.38 : 1

    Rectangle {
        id: track
        objectName: "switchTrack"
        anchors.centerIn: parent
        width: 40
        height: 22
        radius: height / 2
        color: indicator.on ? indicator.onTrack : indicator.offTrack
        border.width: indicator.on ? 0 : 2
        border.color: indicator.offOutline
    }

    Rectangle {
        id: handle
        objectName: "switchHandle"
        readonly property real inset: (track.height - height) / 2
        width: indicator.on ? 16 : 12
        height: width
        radius: width / 2
        x: track.x + inset + (indicator.control ? indicator.control.visualPosition : 0) * (track.width - 2 * inset - width)
        y: track.y + inset
        color: indicator.on ? indicator.onHandle : indicator.offHandle

        Behavior on x {
            enabled: indicator.control && !indicator.control.pressed
            SmoothedAnimation { duration: 300 }
        }
        Behavior on width {
            NumberAnimation { duration: 100 }
        }
    }

    // Hover, keyboard focus and press, as the style shows them.
    Ripple {
        x: handle.x + handle.width / 2 - width / 2
        y: handle.y + handle.height / 2 - height / 2
        width: 28
        height: 28
        pressed: indicator.control ? indicator.control.pressed : false
        active: indicator.control ? (indicator.control.down || indicator.control.visualFocus || indicator.control.hovered) : false
        color: indicator.control ? (indicator.on ? indicator.control.Material.highlightedRippleColor : indicator.control.Material.rippleColor) : "transparent"
    }
}
