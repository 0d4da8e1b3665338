import QtQuick
import Velqor.App
import QtQuick.Controls
import QtQuick.Controls.Material

// Stands where the router's pages will be.
Item {
    objectName: "routedContentPlaceholder"

    Image {
        anchors.fill: parent
        source: "qrc:/Velqor/App/assets/images/background.svg"
        fillMode: Image.PreserveAspectCrop
        opacity: 0.8
    }

    Column {
        anchors.centerIn: parent
        spacing: 16

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Velqor/App/assets/images/logo.svg"
            sourceSize: Qt.size(96, 96)
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Strings.tr.t("common.appTitle")
            textFormat: Text.PlainText
            font.pixelSize: 28
            font.weight: Font.Medium
        }
    }
}
