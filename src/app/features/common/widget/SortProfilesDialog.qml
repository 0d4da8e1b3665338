import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts

// "Sort by": one row per key, the current one highlighted with a direction
// arrow (unturned for ascending, half a turn for descending). Tapping the
// current row flips the direction and the other row becomes the key, each
// closing the dialog; the arrow flips the direction in place. No buttons:
// otherwise it closes by a click outside or Escape. Every row keeps the
// arrow's room, so that the rows stay the same height.
AppDialog {
    id: dialog
    titleText: Strings.tr.t("dialogs.sortProfiles.title")
    focus: true
    readonly property string iconBase: "qrc:/Velqor/App/assets/icons/"

    contentItem: ScrollView {
        implicitWidth: Math.max(280, Math.min(560, rows.implicitWidth))
        implicitHeight: rows.implicitHeight
        contentWidth: availableWidth
        clip: true

        Column {
            id: rows
            width: parent.width

            Repeater {
                model: [
                    { label: Strings.tr.t("dialogs.sortProfiles.sort.lastUpdate"), icon: "history.svg" },
                    { label: Strings.tr.t("dialogs.sortProfiles.sort.name"), icon: "sort_by_alpha.svg" }
                ]
                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property var modelData
                    readonly property bool current: dialog.model && dialog.model.sortIndex === index
                    objectName: "sortRow"
                    width: rows.width
                    implicitWidth: 320
                    highlighted: current
                    onClicked: dialog.model.tapRow(index)

                    contentItem: RowLayout {
                        spacing: 16
                        IconImage {
                            source: dialog.iconBase + row.modelData.icon
                            sourceSize: Qt.size(24, 24)
                            color: row.current ? Material.accent : Material.foreground
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                        }
                        ToolButton {
                            objectName: "directionButton"
                            opacity: row.current ? 1 : 0
                            enabled: row.current
                            icon.source: dialog.iconBase + "arrow_upward.svg"
                            rotation: dialog.model && dialog.model.descending ? 180 : 0
                            Behavior on rotation { NumberAnimation { duration: 100 } }
                            Accessible.name: dialog.model ? dialog.model.directionName : ""
                            onClicked: dialog.model.tapArrow()
                        }
                    }
                }
            }
        }
    }
}
