import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// A big button of the options page: a rounded, outlined box with its icon
// above a one-line label, both in the primary colour; a smaller icon on the
// mobile width class.
AbstractButton {
    id: button
    property string label
    property string glyph
    property bool mobile: false

    signal tapped()

    focusPolicy: Qt.StrongFocus
    Accessible.name: label
    onClicked: tapped()

    background: Rectangle {
        radius: 18
        readonly property color tint: Material.accent
        color: Qt.rgba(tint.r, tint.g, tint.b,
                       button.down ? 0.12 : button.hovered || button.visualFocus ? 0.06 : 0)
        border.width: 1
        border.color: button.visualFocus ? Material.accent : Material.dividerColor
    }
    contentItem: Item {
        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: button.mobile ? 4 : 8

            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: button.glyph
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: button.mobile ? 32 : 40
                color: Material.accent
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: button.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Material.accent
            }
        }
    }
}
