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

        Image {
            objectName: "noticeIcon"
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            Layout.alignment: Qt.AlignTop
            sourceSize: Qt.size(24, 24)
            source: "qrc:/Velqor/App/assets/icons/notice_"
                    + (banner.model ? banner.model.noticeIcon : "megaphone") + ".svg"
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
