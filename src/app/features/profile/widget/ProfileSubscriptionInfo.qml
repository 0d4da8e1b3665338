import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// A subscription's line on its tile: the traffic text at the start (always
// left to right) and the remaining text at the end, in the error colour
// when it says the subscription is expired or out of quota.
RowLayout {
    id: info

    property string trafficText
    property string trafficLabel
    property string remainingText
    property bool remainingAlert: false

    spacing: 8

    Label {
        objectName: "profileTrafficText"
        Layout.fillWidth: true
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
    Label {
        objectName: "profileRemainingText"
        Layout.maximumWidth: info.width / 2
        text: info.remainingText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        color: info.remainingAlert ? Theme.colors.error : Theme.colors.onSurfaceVariant
    }
}
