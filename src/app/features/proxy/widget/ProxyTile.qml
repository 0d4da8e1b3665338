import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// One outbound of the proxies grid; the model's roles arrive as the
// delegate's required properties.
Item {
    id: tile
    signal tapped
    signal longPressed

    required property int index
    required property string tag
    required property string tagDisplay
    required property string type
    required property int urlTestDelay
    required property bool isGroup
    required property string groupSelectedTagDisplay
    required property double download
    required property bool selected
    required property string countryCode
    required property string org

    Rectangle {
        anchors.fill: parent
        anchors.margins: 4
        radius: 12
        color: tile.selected ? Theme.colors.primaryContainer : Theme.colors.surface
        border.color: Theme.colors.outlineVariant

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 8

            IPCountryFlag {
                countryCode: tile.countryCode
                organisation: tile.org
                size: 36
                padding: 2
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: tile.tagDisplay
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    Layout.fillWidth: true
                    text: tile.type + (tile.isGroup ? " (" + tile.groupSelectedTagDisplay.trim() + ")" : "")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 12
                    opacity: 0.8
                }
            }
            ColumnLayout {
                spacing: 0
                Label {
                    visible: tile.urlTestDelay !== 0
                    text: ProxyViews.delayText(tile.urlTestDelay)
                    color: ProxyViews.delayColor(tile.urlTestDelay, Theme.dark)
                    font.pixelSize: 12
                }
                Label {
                    visible: tile.download > 0
                    text: "⬩"
                    font.pixelSize: 10
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: tile.tapped()
            onPressAndHold: tile.longPressed()
        }
    }
}
