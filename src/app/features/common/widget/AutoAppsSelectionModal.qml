import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The automatic app-selection sheet: the title with a switch (a busy
// indicator while a list operation runs; the two cross-fade) and, while
// automatic selection is on, the update interval with its slider and the
// "Perform now" / "Reset to default" buttons.
AppBottomSheet {
    id: sheet
    readonly property bool busy: model ? model.busy : false
    readonly property bool on: model ? model.autoSelectionOn : false

    // After the first frame: one selection when automatic selection is off.
    onOpened: Qt.callLater(() => { if (sheet.model) sheet.model.viewReady() })

    contentItem: ScrollView {
        contentWidth: availableWidth
        implicitHeight: column.implicitHeight
        clip: true

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 16
                Layout.topMargin: 8
                Layout.bottomMargin: 8

                Label {
                    Layout.fillWidth: true
                    text: Strings.tr.t("pages.settings.routing.perAppProxy.autoSelection.title")
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                    font.weight: Font.Medium
                }
                Item {
                    implicitWidth: Math.max(toggle.implicitWidth, 32)
                    implicitHeight: Math.max(toggle.implicitHeight, 32)

                    BusyIndicator {
                        objectName: "busyIndicator"
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        running: sheet.busy
                        opacity: sheet.busy ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 300 } }
                    }
                    Switch {
                        id: toggle
                        objectName: "autoSelectionSwitch"
                        indicator: AppSwitchIndicator { control: toggle }
                        anchors.centerIn: parent
                        checked: sheet.on
                        enabled: !sheet.busy
                        opacity: sheet.busy ? 0 : 1
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 300 } }
                        onToggled: {
                            const wanted = checked
                            // The switch shows the stored state, not the tap.
                            checked = Qt.binding(() => sheet.on)
                            sheet.model.setSwitch(wanted)
                        }
                    }
                }
            }

            Item {
                id: section
                Layout.fillWidth: true
                Layout.preferredHeight: sheet.on ? sectionColumn.implicitHeight : 0
                clip: true
                Behavior on Layout.preferredHeight {
                    NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
                }

                ColumnLayout {
                    id: sectionColumn
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 4

                    MenuSeparator { Layout.fillWidth: true }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        Label {
                            Layout.fillWidth: true
                            text: Strings.tr.t("pages.settings.routing.perAppProxy.autoSelection.autoUpdateInterval")
                            textFormat: Text.PlainText
                        }
                        Label {
                            objectName: "intervalLabel"
                            text: sheet.model ? sheet.model.intervalLabel : ""
                            textFormat: Text.PlainText
                        }
                    }
                    Slider {
                        id: slider
                        objectName: "intervalSlider"
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        // The stops 0..7 stand for 1 + k·6/7 days.
                        from: 0
                        to: 7
                        stepSize: 1
                        snapMode: Slider.SnapAlways
                        value: sheet.model ? sheet.model.intervalStop : 0
                        onMoved: sheet.model.setIntervalStop(Math.round(value))
                        Keys.onUpPressed: event => {
                            slider.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                            event.accepted = true
                        }
                        Keys.onDownPressed: event => {
                            slider.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            event.accepted = true
                        }
                        ToolTip {
                            parent: slider.handle
                            visible: slider.pressed
                            text: sheet.model ? String(sheet.model.intervalDays) : ""
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        Layout.bottomMargin: 16
                        spacing: 8
                        Button {
                            objectName: "performNowButton"
                            Layout.fillWidth: true
                            // Filled in the primary colour with its own text colour: the style's
                            // highlighted button keeps white text, unreadable on the dark theme's
                            // light primary.
                            Material.background: Theme.colors.primary
                            Material.foreground: Theme.colors.onPrimary
                            enabled: !sheet.busy
                            text: Strings.tr.t("pages.settings.routing.perAppProxy.autoSelection.performNow")
                            onClicked: sheet.model.performNow()
                        }
                        Button {
                            objectName: "resetToDefaultButton"
                            enabled: !sheet.busy
                            Material.background: Theme.colors.secondaryContainer
                            Material.foreground: Theme.colors.onSecondaryContainer
                            text: Strings.tr.t("pages.settings.routing.perAppProxy.autoSelection.resetToDefault")
                            onClicked: sheet.model.resetToDefault()
                        }
                    }
                }
            }
        }
    }
}
