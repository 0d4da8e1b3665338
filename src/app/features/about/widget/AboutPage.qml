import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The about page (route "about"): back, the title and a menu that copies the
// build banner; the logo, the product name and the version; then the rows of
// AboutPageModel, a divider before the web pages. The page scrolls as a whole.
Page {
    id: page
    objectName: "aboutPage"
    property var entry: ({})

    AboutPageModel {
        id: vm
    }

    background: Rectangle { color: Material.backgroundColor }

    header: ToolBar {
        Material.background: page.Material.backgroundColor
        // A tool bar's own text colour is for a coloured bar: keep the page's.
        Material.foreground: page.Material.foreground
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4

            ToolButton {
                objectName: "backButton"
                text: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                ToolTip.visible: hovered
                ToolTip.text: qsTranslate("QPlatformTheme", "Back")
                onClicked: vm.back()
            }
            Label {
                Layout.fillWidth: true
                text: Strings.tr.t("pages.about.title")
                textFormat: Text.PlainText
                font.pixelSize: 22
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            ToolButton {
                objectName: "menuButton"
                text: "more_vert"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                onClicked: menu.open()

                Menu {
                    id: menu
                    y: parent.height
                    MenuItem {
                        objectName: "addToClipboard"
                        text: Strings.tr.t("common.addToClipboard")
                        onTriggered: vm.addToClipboard()
                    }
                }
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 0

            Image {
                objectName: "logo"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                sourceSize.width: 128
                sourceSize.height: 128
                source: "qrc:/Velqor/App/assets/images/logo_blue.svg"
            }
            Label {
                objectName: "productName"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                text: "Velqor"
                textFormat: Text.PlainText
                font.pixelSize: 22
            }
            Label {
                objectName: "versionLine"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                Layout.bottomMargin: 16
                text: Strings.tr.t("common.version") + " " + vm.presentVersion
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Material.hintTextColor
            }

            Repeater {
                model: vm.tiles
                delegate: ColumnLayout {
                    id: row
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0

                    MenuSeparator {
                        Layout.fillWidth: true
                        visible: row.index === vm.linksStart
                    }
                    PreferenceTileView {
                        Layout.fillWidth: true
                        tile: row.modelData
                    }
                }
            }
        }
    }
}
