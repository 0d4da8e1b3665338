import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts

// The rows of an outbound's details: the label in bold at the start and,
// at least 8 apart at the other end, the value as selectable text aligned
// right (in right-to-left layouts too). The location's value is underlined
// and opens the map.
ScrollView {
    id: widget
    property var rows: []
    // Called with a row's index when its link is tapped.
    signal linkTapped(int index)

    contentWidth: availableWidth
    clip: true
    implicitWidth: 420
    implicitHeight: Math.min(column.implicitHeight, 440)

    ColumnLayout {
        id: column
        width: widget.availableWidth - 12
        spacing: 6

        Repeater {
            model: widget.rows
            delegate: RowLayout {
                id: row
                required property int index
                required property var modelData
                objectName: "outboundInfoRow"
                Layout.fillWidth: true
                spacing: 8

                Label {
                    text: row.modelData.label
                    textFormat: Text.PlainText
                    font.bold: true
                    Layout.alignment: Qt.AlignTop
                }
                TextEdit {
                    objectName: "outboundInfoValue"
                    Layout.fillWidth: true
                    text: row.modelData.value
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: Material.foreground
                    selectionColor: Material.accent
                    font.underline: row.modelData.hasLink
                    horizontalAlignment: TextEdit.AlignRight
                    LayoutMirroring.enabled: false

                    TapHandler {
                        enabled: row.modelData.hasLink
                        onTapped: widget.linkTapped(row.index)
                    }
                    HoverHandler {
                        enabled: row.modelData.hasLink
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }
        }
    }
}
