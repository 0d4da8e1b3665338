import QtQuick

// The dimming barrier under a modal dialog, bottom sheet or the drawer: black
// at 54 % in every theme mode, the scrim of both colour schemes. (The style's
// own barrier turns light grey over a dark window.)
Rectangle {
    color: "#8a000000"
    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }
}
