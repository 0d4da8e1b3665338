import QtQuick
import QtQuick.Controls.Material
import QtQuick.Shapes
import Velqor.App

// The round connection button: logo, glow, label and the WARP mark. Every
// decision is ConnectionButtonModel's; this file only draws it.
Column {
    id: root
    spacing: 12

    readonly property alias model: vm

    ConnectionButtonModel {
        id: vm
    }

    Item {
        id: round
        width: 220
        height: 220
        anchors.horizontalCenter: parent.horizontalCenter
        scale: vm.enabled ? 1.0 : 0.88
        Behavior on scale {
            NumberAnimation {
                duration: 250
                easing.type: Easing.InQuad
            }
        }

        // The glow: a radial gradient in the glow colour (no blur in Qt 6.4).
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: 110
                    centerY: 110
                    centerRadius: 110
                    focalX: 110
                    focalY: 110
                    GradientStop {
                        position: 0.45
                        color: Qt.rgba(vm.glowColor.r, vm.glowColor.g, vm.glowColor.b, 0.55)
                    }
                    GradientStop {
                        position: 1.0
                        color: Qt.rgba(vm.glowColor.r, vm.glowColor.g, vm.glowColor.b, 0.0)
                    }
                }
                startX: 0
                startY: 0
                PathLine { x: 220; y: 0 }
                PathLine { x: 220; y: 220 }
                PathLine { x: 0; y: 220 }
                PathLine { x: 0; y: 0 }
            }
        }

        Rectangle {
            id: surface
            objectName: "home_connection_button"
            width: 148
            height: 148
            radius: width / 2
            anchors.centerIn: parent
            color: "white"
            border.width: activeFocus ? 3 : 0
            border.color: Theme.colors.primary
            activeFocusOnTab: true
            Behavior on color {
                ColorAnimation {
                    duration: 200
                }
            }

            Accessible.role: Accessible.Button
            Accessible.name: vm.label
            Accessible.onPressAction: vm.tap()

            Keys.onReturnPressed: vm.tap()
            Keys.onSpacePressed: vm.tap()

            Image {
                anchors.centerIn: parent
                width: 84
                height: 84
                sourceSize.width: 168
                sourceSize.height: 168
                source: "qrc:/Velqor/App/" + vm.image
                asynchronous: false
            }

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "#9E9E9E"
                opacity: mouse.pressed ? 0.25 : (surface.activeFocus ? 0.12 : 0)
            }

            MouseArea {
                id: mouse
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                // A tap runs the action even while the button looks disabled.
                onClicked: vm.tap()
            }
        }
    }

    // As wide as the button and a line high even while the label is empty
    // (the first status still loading, an error): a positioner drops an
    // item of no width, and the button would jump as the label comes.
    Column {
        objectName: "home_connection_label_block"
        width: round.width
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4
        Accessible.ignored: true

        AnimatedText {
            objectName: "home_connection_label"
            width: Math.max(implicitWidth, 1)
            anchors.horizontalCenter: parent.horizontalCenter
            text: vm.label
            font.pixelSize: 16
            font.weight: Font.Medium
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            visible: vm.warpMark.length > 0
            Label {
                text: "⛨"
                color: Theme.colors.secondary
            }
            Label {
                text: vm.warpMark
                color: Theme.colors.secondary
                textFormat: Text.PlainText
            }
        }
    }

    // Loads the four logos once the button is on screen, so that switching
    // between them never waits for a file.
    Repeater {
        model: ["assets/images/logo_gray.svg", "assets/images/logo_yellow.svg",
            "assets/images/logo_green.svg", "assets/images/logo_red.svg"]
        delegate: Image {
            required property string modelData
            visible: false
            width: 0
            height: 0
            sourceSize.width: 168
            sourceSize.height: 168
            source: "qrc:/Velqor/App/" + modelData
        }
    }
}
