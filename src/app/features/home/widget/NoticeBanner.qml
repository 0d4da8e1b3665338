import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The visible service notice as a band in its severity's colour; takes no
// space without one.
Rectangle {
    id: banner
    property QtObject model
    readonly property bool shown: model !== null && model.hasNotice
    visible: shown
    implicitHeight: shown ? content.implicitHeight + 16 : 0
    color: model ? model.noticeColor : "transparent"

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 16
        spacing: 12

        Label {
            text: banner.model && banner.model.noticeIcon === "warning" ? "⚠"
                : banner.model && banner.model.noticeIcon === "error" ? "⊘" : "✉"
            color: "white"
            font.pixelSize: 18
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                Layout.fillWidth: true
                text: banner.model ? banner.model.noticeText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
            }
            Button {
                visible: banner.model && banner.model.noticeUrl.length > 0
                flat: true
                text: "More info"
                Material.foreground: "white"
                onClicked: banner.model.openNoticeUrl()
            }
        }
        ToolButton {
            text: "✕"
            Material.foreground: "white"
            ToolTip.visible: hovered
            ToolTip.text: "Dismiss"
            onClicked: banner.model.dismissNotice()
        }
    }
}
