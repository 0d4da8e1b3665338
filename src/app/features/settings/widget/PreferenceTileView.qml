import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// One settings row drawn from a PreferenceTile: icon, title, subtitle and,
// by kind, a switch, a chevron or a progress indicator. A disabled row is
// drawn in the theme's disabled colour, faded but readable, and ignores
// taps.
ItemDelegate {
    id: row
    property QtObject tile
    // Space between the icon and the texts.
    property int iconGap: 16
    readonly property bool isSwitch: tile && tile.kind === "switch"
    readonly property bool themed: typeof Theme !== "undefined" && Theme !== null
    readonly property color errorColor: themed ? Theme.colors.error : Material.color(Material.Red)
    readonly property color disabledColor: themed ? Theme.disabledContent : Material.hintTextColor
    readonly property color contentColor: enabled ? Material.foreground : disabledColor

    width: ListView.view ? ListView.view.width : implicitWidth
    enabled: tile ? tile.enabled : false
    topPadding: 10
    bottomPadding: 10
    leftPadding: 16
    rightPadding: 16
    onClicked: {
        if (!tile)
            return
        if (isSwitch)
            tile.toggle(!tile.checked)
        else
            tile.tap()
    }

    contentItem: RowLayout {
        spacing: row.iconGap

        Label {
            Layout.preferredWidth: 24
            text: row.tile ? row.tile.icon : ""
            font.family: "Material Icons"
            font.pixelSize: 24
            color: row.contentColor
            horizontalAlignment: Text.AlignHCenter
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                objectName: "tileTitle"
                text: row.tile ? row.tile.title : ""
                textFormat: Text.PlainText
                color: row.contentColor
                font.pixelSize: 16
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.tile ? row.tile.subtitle : ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                color: !row.enabled ? row.disabledColor
                                    : row.tile && row.tile.subtitleIsError ? row.errorColor : Material.hintTextColor
            }
        }
        Switch {
            indicator: AppSwitchIndicator { control: parent }
            visible: row.isSwitch
            checked: row.tile ? row.tile.checked : false
            onToggled: {
                const wanted = checked
                checked = Qt.binding(() => row.tile ? row.tile.checked : false)
                row.tile.toggle(wanted)
            }
        }
        BusyIndicator {
            visible: row.tile ? row.tile.busy : false
            running: visible
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
        }
        Label {
            visible: row.tile ? row.tile.kind === "link" : false
            text: LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
            font.family: "Material Icons"
            font.pixelSize: 24
            color: row.enabled ? Material.hintTextColor : row.disabledColor
        }
    }
}
