import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velqor.App

// A subscription's line on its tile: the traffic text at the start (always
// left to right) and the remaining text at the end, in the error colour
// when it says the subscription is expired or out of quota. The remaining
// text keeps its whole width up to half the line; the traffic text takes
// the rest.
Item {
    id: info

    property string trafficText
    property string trafficLabel
    property string remainingText
    property bool remainingAlert: false

    implicitHeight: Math.max(traffic.implicitHeight, remaining.implicitHeight)

    Label {
        id: remaining
        objectName: "profileRemainingText"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, info.width / 2)
        text: info.remainingText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        color: info.remainingAlert ? Theme.colors.error : Theme.colors.onSurfaceVariant
    }
    Label {
        id: traffic
        objectName: "profileTrafficText"
        anchors.left: parent.left
        anchors.right: remaining.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        // A left-to-right mark first: the figures never read right to left.
        text: "\u200E" + info.trafficText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        color: Theme.colors.onSurfaceVariant
        Accessible.name: info.trafficLabel
    }
}
