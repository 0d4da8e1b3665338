import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The profile details page (route "profileDetails", parameter "id"): the
// profile's name and automatic updates, its URL, last update and
// subscription figures, and its outbounds and endpoints in the JSON editor.
// Everything it shows and does comes from ProfileDetailsPageModel.
Page {
    id: page
    objectName: "profileDetailsPage"
    property var entry: ({})

    background: Rectangle { color: Material.backgroundColor }

    ProfileDetailsPageModel {
        id: vm
        objectName: "profileDetailsModel"
        profileId: page.entry && page.entry.params ? (page.entry.params.id || "") : ""
        pageKey: page.entry && page.entry.key ? page.entry.key : ""
    }

    header: ToolBar {
        objectName: "pageHeader"
        Material.background: page.Material.backgroundColor
        Material.foreground: page.Material.foreground
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: vm.canGoBack ? 4 : 16
            anchors.rightMargin: 8

            ToolButton {
                objectName: "backButton"
                visible: vm.canGoBack
                text: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                ToolTip.visible: hovered
                ToolTip.text: qsTranslate("QPlatformTheme", "Back")
                onClicked: vm.back()
            }
            Label {
                objectName: "profileDetailsTitle"
                Layout.fillWidth: true
                text: Strings.tr.t("pages.profileDetails.title")
                textFormat: Text.PlainText
                font.pixelSize: 22
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Button {
                id: saveButton
                objectName: "profileDetailsSave"
                visible: vm.status === "form"
                enabled: vm.canSave
                flat: true
                focusPolicy: Qt.TabFocus
                contentItem: RowLayout {
                    spacing: 6
                    Label {
                        text: "check"
                        font.family: "Material Icons"
                        font.pixelSize: 20
                        color: saveLabel.color
                    }
                    Label {
                        id: saveLabel
                        text: Strings.tr.t("common.save")
                        textFormat: Text.PlainText
                        color: saveButton.enabled ? saveButton.Material.accentColor : Theme.disabledContent
                    }
                }
                onClicked: {
                    if (!formLoader.item || !formLoader.item.validate())
                        return;
                    vm.save();
                }
            }
        }
    }

    BusyIndicator {
        objectName: "profileDetailsLoading"
        anchors.centerIn: parent
        visible: vm.status === "loading"
        running: visible
    }

    Column {
        objectName: "profileDetailsError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        spacing: 8
        visible: vm.status === "error"

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Velqor/App/assets/icons/error.svg"
            sourceSize: Qt.size(32, 32)
        }
        Label {
            objectName: "profileDetailsErrorShort"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: vm.errorShort
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "profileDetailsErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: vm.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            opacity: 0.7
            font.pixelSize: 12
        }
    }

    Loader {
        id: formLoader
        anchors.fill: parent
        active: vm.status === "form"
        sourceComponent: formComponent
    }

    Component {
        id: formComponent

        Flickable {
            id: flick
            objectName: "profileDetailsList"
            contentHeight: content.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            // Only the name has a rule; it is checked when "Save" is pressed.
            function validate() {
                nameField.errorText = vm.nameError(nameField.text);
                return nameField.errorText === "";
            }

            Column {
                id: content
                width: flick.width

                Item {
                    width: parent.width
                    height: form.implicitHeight + 16

                    Column {
                        id: form
                        x: 16
                        y: 8
                        width: parent.width - 32
                        spacing: 8

                        CustomTextFormField {
                            id: nameField
                            objectName: "profileDetailsName"
                            width: parent.width
                            labelText: Strings.tr.t("common.name")
                            hintText: Strings.tr.t("pages.profileDetails.form.nameHint")
                            text: vm.initialName
                            input.readOnly: vm.saving
                            onChanged: text => vm.setName(text)
                        }

                        Column {
                            objectName: "profileDetailsUrlBlock"
                            visible: vm.remote
                            width: parent.width
                            spacing: 2

                            Label {
                                text: Strings.tr.t("common.url")
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                opacity: 0.8
                            }
                            TextEdit {
                                objectName: "profileDetailsUrl"
                                width: parent.width
                                text: vm.url
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.WrapAnywhere
                                color: Material.foreground
                                selectionColor: Material.accentColor
                                horizontalAlignment: TextEdit.AlignLeft
                            }
                        }
                    }
                }

                MenuSeparator { width: parent.width; padding: 0 }

                Column {
                    objectName: "profileDetailsAutoUpdateBlock"
                    visible: vm.remote
                    width: parent.width

                    SwitchDelegate {
                        objectName: "profileDetailsAutoUpdate"
                        indicator: AppSwitchIndicator { control: parent; trailing: true }
                        width: parent.width
                        text: Strings.tr.t("pages.profileDetails.form.disableAutoUpdate")
                        checked: vm.autoUpdateDisabled
                        enabled: !vm.saving
                        onToggled: vm.setAutoUpdateDisabled(checked)
                    }

                    Item {
                        id: intervalSection
                        objectName: "profileDetailsInterval"
                        readonly property bool open: !vm.autoUpdateDisabled
                        width: parent.width
                        height: open ? intervalContent.implicitHeight : 0
                        visible: height > 0
                        clip: true

                        Behavior on height {
                            NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
                        }

                        Column {
                            id: intervalContent
                            anchors.top: parent.top
                            width: parent.width

                            MenuSeparator { width: parent.width; padding: 0 }
                            RowLayout {
                                width: parent.width - 32
                                x: 16
                                height: 44
                                Label {
                                    Layout.fillWidth: true
                                    text: Strings.tr.t("pages.profileDetails.form.autoUpdateInterval")
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignLeft
                                }
                                Label {
                                    objectName: "profileDetailsIntervalText"
                                    text: vm.intervalText
                                    textFormat: Text.PlainText
                                }
                            }
                            Slider {
                                id: slider
                                objectName: "profileDetailsSlider"
                                width: parent.width - 16
                                x: 8
                                from: 0
                                to: 96
                                stepSize: 1
                                snapMode: Slider.SnapAlways
                                value: vm.sliderValue
                                enabled: !vm.saving
                                onMoved: vm.moveSlider(value)
                                Keys.onPressed: event => {
                                    if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                                        const next = slider.nextItemInFocusChain(event.key === Qt.Key_Down);
                                        if (next)
                                            next.forceActiveFocus();
                                        event.accepted = true;
                                    }
                                }

                                ToolTip {
                                    parent: slider.handle
                                    visible: slider.pressed
                                    text: vm.sliderLabel
                                }
                            }
                        }
                    }

                    MenuSeparator { width: parent.width; padding: 0 }
                }

                ItemDelegate {
                    objectName: "profileDetailsLastUpdate"
                    width: parent.width
                    height: 48
                    hoverEnabled: false
                    focusPolicy: Qt.NoFocus
                    contentItem: RowLayout {
                        spacing: 16
                        Label {
                            text: "update"
                            font.family: "Material Icons"
                            font.pixelSize: 22
                        }
                        Column {
                            Layout.fillWidth: true
                            Label {
                                width: parent.width
                                text: Strings.tr.t("pages.profileDetails.lastUpdate")
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignLeft
                            }
                            Label {
                                objectName: "profileDetailsLastUpdateTime"
                                width: parent.width
                                text: vm.lastUpdate
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                opacity: 0.7
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                    }
                }

                Column {
                    objectName: "profileDetailsSubscription"
                    visible: vm.hasSubscription
                    width: parent.width

                    MenuSeparator { width: parent.width; padding: 0 }

                    Column {
                        x: 16
                        width: parent.width - 32
                        topPadding: 8
                        bottomPadding: 8
                        spacing: 4

                        // Full width: right to left the figures start from the
                        // right edge, as every other row does.
                        Row {
                            objectName: "profileDetailsFigures"
                            width: parent.width
                            spacing: 5 * 4
                            Repeater {
                                model: [
                                    { icon: "arrow_upward", label: Strings.tr.t("components.subscriptionInfo.upload"), value: vm.upload, name: "upload" },
                                    { icon: "arrow_downward", label: Strings.tr.t("components.subscriptionInfo.download"), value: vm.download, name: "download" },
                                    { icon: "data_usage", label: Strings.tr.t("components.subscriptionInfo.total"), value: vm.total, name: "total" }
                                ]
                                delegate: Row {
                                    required property var modelData
                                    spacing: 4
                                    Label {
                                        objectName: "profileDetailsFigureIcon_" + modelData.name
                                        text: modelData.icon
                                        font.family: "Material Icons"
                                        font.pixelSize: 16
                                        Accessible.name: modelData.label
                                    }
                                    Label {
                                        objectName: "profileDetailsFigure_" + modelData.name
                                        text: modelData.value
                                        textFormat: Text.PlainText
                                        font.pixelSize: 12
                                    }
                                }
                            }
                        }
                        Row {
                            objectName: "profileDetailsExpireRow"
                            width: parent.width
                            spacing: 4
                            Label {
                                objectName: "profileDetailsExpireIcon"
                                text: "event"
                                font.family: "Material Icons"
                                font.pixelSize: 16
                                Accessible.name: Strings.tr.t("components.subscriptionInfo.expireDate")
                            }
                            Label {
                                objectName: "profileDetailsExpire"
                                text: vm.expire
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                            }
                        }
                    }
                }

                MenuSeparator { width: parent.width; padding: 0 }

                Item {
                    objectName: "profileDetailsEditorArea"
                    width: parent.width
                    height: Math.round(page.height * 0.7)

                    Loader {
                        anchors.fill: parent
                        anchors.margins: 8
                        active: vm.editor !== null
                        sourceComponent: Component {
                            JsonEditor {
                                editor: vm.editor
                            }
                        }
                    }

                    TextArea {
                        objectName: "profileDetailsPlainText"
                        anchors.fill: parent
                        anchors.margins: 8
                        visible: vm.editor === null
                        enabled: visible
                        background: null
                        verticalAlignment: TextEdit.AlignTop
                        horizontalAlignment: TextEdit.AlignLeft
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        readOnly: vm.saving
                        onTextChanged: vm.setPlainText(text)
                    }
                }
            }
        }
    }
}
