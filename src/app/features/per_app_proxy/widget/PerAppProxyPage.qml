import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The per-app proxy page (route "perAppProxy"): mode, search, the lists'
// backups and the application rows. Every rule lives in PerAppProxyPageModel.
Page {
    id: page

    readonly property string iconBase: "qrc:/Velqor/App/assets/icons/"
    // The toolkit's own word for searching, from Qt's catalogue of the
    // interface language (the name of the Search key).
    readonly property string searchLabel: qsTranslate("QShortcut", "Search")

    PerAppProxyPageModel {
        id: vm
        onLeaveRequested: {
            if (page.StackView.view)
                page.StackView.view.pop();
        }
    }

    // Asks before an import replaces the selections.
    Dialog {
        id: confirmImport
        property string message: ""
        property var okAction: null
        anchors.centerIn: Overlay.overlay
        modal: true
        width: Math.min(page.width - 48, 400)
        standardButtons: Dialog.NoButton
        contentItem: Label {
            text: confirmImport.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            Button {
                text: Strings.tr.t("common.cancel")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                text: Strings.tr.t("common.ok")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: {
            if (okAction)
                okAction();
        }

        function ask(title, text, onOk) {
            confirmImport.title = title;
            confirmImport.message = text;
            confirmImport.okAction = onOk;
            confirmImport.open();
        }
    }

    header: ToolBar {
        Material.background: page.Material.backgroundColor
        Material.foreground: page.Material.foreground
        Material.elevation: 0
        implicitHeight: headerColumn.implicitHeight

        ColumnLayout {
            id: headerColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                visible: !vm.searching

                Label {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    text: Strings.tr.t("pages.settings.routing.perAppProxy.title")
                    font.pixelSize: 22
                    elide: Text.ElideRight
                }
                ToolButton {
                    objectName: "perAppSearchButton"
                    icon.source: page.iconBase + "search.svg"
                    ToolTip.visible: hovered
                    ToolTip.text: page.searchLabel
                    onClicked: vm.searching = true
                }
                Item {
                    implicitWidth: 48
                    implicitHeight: 48

                    ToolButton {
                        id: moreButton
                        anchors.fill: parent
                        icon.source: page.iconBase + "more_vert.svg"
                        opacity: vm.busy ? 0 : 1
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 300 } }
                        onClicked: optionsMenu.visible ? optionsMenu.close() : optionsMenu.open()
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        running: vm.busy
                        opacity: vm.busy ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 300 } }
                    }
                    Menu {
                        id: optionsMenu
                        y: moreButton.height

                        Menu {
                            title: Strings.tr.t("common.import")
                            MenuItem {
                                text: Strings.tr.t("pages.settings.routing.perAppProxy.options.import.clipboard")
                                onTriggered: confirmImport.ask(
                                    Strings.tr.t("common.msg.import.confirm"),
                                    Strings.tr.t("dialogs.confirmation.perAppProxy.import.msg"),
                                    function() { vm.importClipboard(); })
                            }
                            MenuItem {
                                text: Strings.tr.t("pages.settings.routing.perAppProxy.options.import.file")
                                onTriggered: confirmImport.ask(
                                    Strings.tr.t("pages.settings.routing.perAppProxy.options.import.file"),
                                    Strings.tr.t("pages.settings.routing.perAppProxy.options.import.msg"),
                                    function() { vm.importFile(); })
                            }
                        }
                        Menu {
                            title: Strings.tr.t("common.export")
                            MenuItem {
                                text: Strings.tr.t("pages.settings.routing.perAppProxy.options.export.clipboard")
                                onTriggered: vm.exportClipboard()
                            }
                            MenuItem {
                                text: Strings.tr.t("pages.settings.routing.perAppProxy.options.export.file")
                                onTriggered: vm.exportFile()
                            }
                        }
                        MenuSeparator {}
                        MenuItem {
                            text: Strings.tr.t("pages.settings.routing.perAppProxy.options.clearAllSelections")
                            onTriggered: vm.clearAll()
                        }
                    }
                }
            }

            // Title bar while searching.
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                visible: vm.searching

                ToolButton {
                    objectName: "perAppSearchClose"
                    icon.source: page.iconBase + "close.svg"
                    ToolTip.visible: hovered
                    ToolTip.text: qsTranslate("QPlatformTheme", "Cancel")
                    onClicked: vm.closeSearch()
                }
                TextField {
                    id: searchField
                    objectName: "perAppSearchField"
                    Layout.fillWidth: true
                    placeholderText: page.searchLabel + "..."
                    background: Item {}
                    text: vm.query
                    onTextEdited: vm.query = text
                    onVisibleChanged: if (visible) forceActiveFocus()
                }
            }

            // Bottom bar: the mode selector and the system-apps chip.
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                spacing: 12
                visible: !vm.searching

                Rectangle {
                    id: modeFace
                    implicitWidth: Math.max(120, modeRow.implicitWidth + 24)
                    implicitHeight: 40
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: Material.hintTextColor

                    RowLayout {
                        id: modeRow
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 4
                        Label {
                            Layout.fillWidth: true
                            text: vm.modeTitle
                        }
                        Image {
                            source: page.iconBase + "arrow_drop_down.svg"
                            sourceSize.width: 24
                            sourceSize.height: 24
                        }
                    }
                    MouseArea {
                        id: modeArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: modeMenu.open()
                    }
                    ToolTip.visible: modeArea.containsMouse
                    ToolTip.text: vm.modeMessage

                    Menu {
                        id: modeMenu
                        y: modeFace.height
                        MenuItem {
                            text: vm.modeMessages[0]
                            checkable: true
                            checked: vm.mode === 0
                            onTriggered: vm.selectMode(0)
                        }
                        MenuItem {
                            text: vm.modeMessages[1]
                            checkable: true
                            checked: vm.mode === 1
                            onTriggered: vm.selectMode(1)
                        }
                        MenuItem {
                            text: vm.modeMessages[2]
                            checkable: true
                            checked: vm.mode === 2
                            onTriggered: vm.selectMode(2)
                        }
                    }
                }
                Button {
                    id: hideSystemChip
                    text: Strings.tr.t("pages.settings.routing.perAppProxy.hideSysApps")
                    checkable: true
                    checked: vm.hideSystemApps
                    flat: !checked
                    // Filled while on, as the other filled buttons.
                    Material.background: checked && (typeof Theme !== "undefined" && Theme) ? Theme.colors.primary : "transparent"
                    Material.foreground: !(typeof Theme !== "undefined" && Theme) ? undefined : checked ? Theme.colors.onPrimary : Theme.colors.onBackground
                    onToggled: vm.hideSystemApps = checked
                }
                Item { Layout.fillWidth: true }
            }
        }
    }

    BusyIndicator {
        objectName: "listLoadingIndicator"
        anchors.centerIn: parent
        running: vm.listLoading
        visible: vm.listLoading
    }

    ListView {
        id: list
        objectName: "appList"
        anchors.fill: parent
        visible: !vm.listLoading
        clip: true
        model: vm.apps
        onContentYChanged: vm.scrolled(contentY - originY)

        delegate: ItemDelegate {
            id: row
            required property var modelData
            width: ListView.view.width
            onClicked: vm.toggle(row.modelData.packageName)

            contentItem: RowLayout {
                spacing: 16
                Image {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    source: row.modelData.icon
                    visible: row.modelData.icon !== ""
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Rectangle {
                            width: 8
                            height: 8
                            radius: 4
                            color: Material.color(Material.Red)
                            visible: vm.pkgsRevision >= 0
                                     && vm.forceDeselected(row.modelData.packageName)
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.packageName
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                CheckBox {
                    tristate: true
                    checkState: {
                        const tick = vm.pkgsRevision >= 0
                                ? vm.tickState(row.modelData.packageName) : 0;
                        return tick === 1 ? Qt.Checked : (tick === 2 ? Qt.PartiallyChecked : Qt.Unchecked);
                    }
                    nextCheckState: function() { return checkState; }
                    onClicked: vm.toggle(row.modelData.packageName)
                }
            }
        }

        NumberAnimation {
            id: scrollToTop
            target: list
            property: "contentY"
            to: list.originY
            duration: 500
            easing.type: Easing.OutCubic
        }
    }

    // The floating button: scroll to top, or the automatic selection.
    RoundButton {
        objectName: "scrollToTopButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: vm.floatingButton === 1
        // Filled in the primary colour with its own text colour: the style's
        // highlighted button keeps white text, unreadable on the dark theme's
        // light primary.
        Material.background: (typeof Theme !== "undefined" && Theme) ? Theme.colors.primary : undefined
        Material.foreground: (typeof Theme !== "undefined" && Theme) ? Theme.colors.onPrimary : undefined
        icon.source: page.iconBase + "arrow_upward.svg"
        onClicked: scrollToTop.restart()
    }
    Button {
        objectName: "autoSelectionButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: vm.floatingButton === 2
        // Filled in the primary colour with its own text colour: the style's
        // highlighted button keeps white text, unreadable on the dark theme's
        // light primary.
        Material.background: (typeof Theme !== "undefined" && Theme) ? Theme.colors.primary : undefined
        Material.foreground: (typeof Theme !== "undefined" && Theme) ? Theme.colors.onPrimary : undefined
        topPadding: 16
        bottomPadding: 16
        leftPadding: 20
        rightPadding: 20
        icon.source: page.iconBase + (vm.autoSelectionOn ? "toggle_on.svg" : "toggle_off.svg")
        text: Strings.tr.t("pages.settings.routing.perAppProxy.autoSelection.title")
        onClicked: vm.openAutoSelection()
    }
}
