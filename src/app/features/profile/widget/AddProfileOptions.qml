import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// The options page: the two big buttons, the free section while the free
// switch is on, and the bottom bar.
Item {
    id: options
    property QtObject model
    readonly property real buttonSize: model ? model.buttonSize(width) : 0

    Column {
        anchors.fill: parent
        spacing: 0

        Item { width: 1; height: 16 }
        FixBtns {
            width: parent.width
            height: options.buttonSize
            buttonHeight: options.buttonSize
            model: options.model
        }
        Item {
            width: parent.width
            height: options.model && options.model.freeOn ? 180 : 0
            FreeBtns {
                anchors.fill: parent
                visible: parent.height > 0
                model: options.model
            }
        }
    }
    NavBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: options.model
    }
}
