import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// An exit address, obscured until revealed; a tap reveals or hides every
// address on screen together, a long press runs `longPressed`.
Item {
    id: root
    property string ip
    signal longPressed

    readonly property bool shown: showIp.notifier ? showIp.notifier.shown : false
    implicitWidth: Math.max(full.implicitWidth, hidden.implicitWidth)
    implicitHeight: full.implicitHeight
    Accessible.name: Strings.tr.t("pages.proxies.ipInfo.address")

    HolderSubscription {
        id: showIp
        holder: "showIpProvider"
    }

    Label {
        id: full
        width: root.width
        LayoutMirroring.enabled: false
        horizontalAlignment: Text.AlignLeft
        text: root.ip
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: "Emoji"
        font.pixelSize: 12
        font.weight: Font.Medium
        opacity: root.shown ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: 200
            }
        }
    }
    Label {
        id: hidden
        width: root.width
        LayoutMirroring.enabled: false
        horizontalAlignment: Text.AlignLeft
        text: ProxyViews.obscureIp(root.ip)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: "Emoji"
        font.pixelSize: 12
        font.weight: Font.Medium
        opacity: root.shown ? 0 : 1
        Accessible.name: Strings.tr.t("common.hidden")
        Behavior on opacity {
            NumberAnimation {
                duration: 200
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (showIp.notifier) showIp.notifier.toggle()
        onPressAndHold: root.longPressed()
    }
}
