import QtQuick
import Velqor.App
import QtQuick.Controls
import QtQuick.Controls.Material

// One toast: the kind's accent colour and icon beside the message (plain
// text), on the theme's inverse surface.
Rectangle {
    id: card

    required property string message
    required property string type
    required property color accentColor
    required property string icon
    property real maximumWidth: 360
    property bool rightToLeft: false

    objectName: "toast_" + type
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true
    width: Math.min(row.implicitWidth + 24, Math.min(maximumWidth, 420))
    height: row.implicitHeight + 20
    radius: 12
    color: Theme.colors.inverseSurface
    border.color: accentColor
    border.width: 1
    opacity: 0

    Component.onCompleted: opacity = 1
    Behavior on opacity {
        NumberAnimation {
            duration: 200
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 6
        width: 4
        radius: 2
        color: card.accentColor
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/Velqor/App/assets/icons/" + card.icon + ".svg"
            sourceSize: Qt.size(22, 22)
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, card.maximumWidth - 72, 348)
            text: card.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onInverseSurface
            font.family: Theme.fontFamily !== "" ? Theme.fontFamily : Qt.application.font.family
        }
    }
}
