import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The manual form: name, URL, "Disable auto update" and, while that is off,
// the interval slider (0..96 whole hours); "Add" checks the fields and hands
// them over. What was typed lives only here and is lost when the form
// leaves the screen.
Item {
    id: form
    property QtObject model

    implicitHeight: column.implicitHeight + 16

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: Strings.tr.t("common.manually")
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.weight: Font.Medium
            }
            ToolButton {
                objectName: "closeManualButton"
                text: "close"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                Accessible.name: qsTranslate("QPlatformTheme", "Close")
                onClicked: form.model.goOptions()
            }
        }
        CustomTextFormField {
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            labelText: Strings.tr.t("common.name")
            hintText: Strings.tr.t("pages.profileDetails.form.nameHint")
        }
        CustomTextFormField {
            id: urlField
            objectName: "urlField"
            Layout.fillWidth: true
            labelText: Strings.tr.t("common.url")
            hintText: Strings.tr.t("pages.profileDetails.form.urlHint")
            autocorrect: false
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: Strings.tr.t("pages.profileDetails.form.disableAutoUpdate")
                textFormat: Text.PlainText
            }
            Switch {
                id: disableSwitch
                objectName: "disableAutoUpdateSwitch"
                indicator: AppSwitchIndicator { control: disableSwitch }
            }
        }
        Item {
            objectName: "intervalSection"
            Layout.fillWidth: true
            Layout.preferredHeight: disableSwitch.checked ? 0 : section.implicitHeight
            clip: true
            Behavior on Layout.preferredHeight {
                NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
            }

            ColumnLayout {
                id: section
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 4

                MenuSeparator { Layout.fillWidth: true }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: Strings.tr.t("pages.profileDetails.form.autoUpdateInterval")
                        textFormat: Text.PlainText
                    }
                    Label {
                        objectName: "intervalText"
                        text: form.model ? form.model.intervalText(slider.value) : ""
                        textFormat: Text.PlainText
                    }
                }
                Slider {
                    id: slider
                    objectName: "intervalSlider"
                    Layout.fillWidth: true
                    from: 0
                    to: 96
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: 0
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
                        text: String(Math.round(slider.value))
                    }
                }
            }
        }
        Button {
            id: addButton
            objectName: "addManualButton"
            Layout.fillWidth: true
            highlighted: true
            text: Strings.tr.t("common.add")
            // The theme's text colour on its primary colour: the toolkit's
            // white stays unreadable on the light primary of the dark theme.
            contentItem: Label {
                objectName: "addManualLabel"
                text: addButton.text
                textFormat: Text.PlainText
                font: addButton.font
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                color: Theme.colors.onPrimary
            }
            onClicked: {
                const errors = form.model.manualErrors(nameField.text, urlField.text)
                nameField.errorText = errors.nameError
                urlField.errorText = errors.urlError
                // Last: the progress view replaces the form once the add starts.
                if (errors.nameError === "" && errors.urlError === "")
                    form.model.addManual(nameField.text, urlField.text, disableSwitch.checked,
                                         slider.value)
            }
        }
    }
}
