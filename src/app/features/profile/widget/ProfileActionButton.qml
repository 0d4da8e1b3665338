import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velqor.App

// The menu button at a tile's leading edge: opens the profile's actions
// (ProfileActionsMenu, filled by the page) and closes them when tapped
// again while they are open.
AdaptiveMenu {
    id: control

    property ProfilesPageModel page: null
    property string profileId

    implicitWidth: 48
    model: page ? page.menu : null

    ToolButton {
        id: button
        objectName: "profileActionButton"

        // The press outside the open menu closes it before the click lands.
        property bool menuWasShown: false
        // The menu takes the pointer's moves: the tip goes with the press
        // and comes back only after the pointer left.
        property bool tipDismissed: false

        anchors.fill: parent
        text: "more_vert"
        font.family: "Material Icons"
        font.capitalization: Font.MixedCase
        font.pixelSize: 24
        ToolTip.visible: hovered && !tipDismissed
        ToolTip.text: qsTranslate("QPlatformTheme", "Show menu")
        onHoveredChanged: if (!hovered) tipDismissed = false
        onPressed: {
            tipDismissed = true;
            menuWasShown = control.menu.visible;
        }
        onClicked: {
            if (menuWasShown || control.menu.visible) {
                control.menu.close();
                return;
            }
            if (control.page)
                control.page.prepareMenu(control.profileId);
            control.toggle();
        }
    }
}
