import QtQuick
import Velqor.App
import QtQuick.Controls
import QtQuick.Controls.Material

// A menu of AdaptiveMenu. Popups live in the window's overlay and do not
// inherit the root view's layout direction, so the menu takes it itself.
Menu {
    id: menu

    property bool rightToLeft: false

    font.family: Theme.fontFamily !== "" ? Theme.fontFamily : Qt.application.font.family

    contentItem: ListView {
        LayoutMirroring.enabled: menu.rightToLeft
        LayoutMirroring.childrenInherit: true
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > menu.height : false
        clip: true
        currentIndex: menu.currentIndex
        ScrollIndicator.vertical: ScrollIndicator {}
    }
}
