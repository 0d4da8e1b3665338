import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// The placeholder shown when no exit address is known.
Label {
    id: root
    signal tapped
    textFormat: Text.PlainText
    elide: Text.ElideRight
    font.pixelSize: 12
    font.weight: Font.Medium
    Accessible.name: Strings.tr.t("pages.proxies.ipInfo.address")
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
