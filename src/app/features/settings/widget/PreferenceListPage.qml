import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts

// A settings page made of rows: a title bar with a back button and the
// rows of `pageModel` (a PreferencePageModel) in order.
Page {
    id: page
    property var entry: ({})
    property QtObject pageModel
    property string titleText: ""

    background: Rectangle { color: Material.backgroundColor }

    header: ToolBar {
        objectName: "pageHeader"
        // The page's colours, followed at once when the theme changes.
        Material.background: page.Material.backgroundColor
        // A tool bar's own text colour is for a coloured bar: keep the page's.
        Material.foreground: page.Material.foreground
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8

            ToolButton {
                objectName: "backButton"
                text: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                font.family: "Material Icons"
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                ToolTip.visible: hovered
                ToolTip.text: qsTranslate("QPlatformTheme", "Back")
                onClicked: page.pageModel.back()
            }
            Label {
                Layout.fillWidth: true
                text: page.titleText
                textFormat: Text.PlainText
                font.pixelSize: 22
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    ListView {
        id: rows
        objectName: "rows"
        anchors.fill: parent
        clip: true
        model: page.pageModel ? page.pageModel.tiles : []
        delegate: PreferenceTileView {
            required property var modelData
            tile: modelData
        }
        ScrollBar.vertical: ScrollBar {}
    }
}
