import QtQuick
import Velqor.App
import QtQuick.Controls
import QtQuick.Controls.Material

// The routed application: the current page inside the update prompt, on the
// theme's page background and in the theme's font.
Page {
    id: routed

    property color pageBackground: Theme.pageBackground

    font.family: Theme.fontFamily !== "" ? Theme.fontFamily : Qt.application.font.family
    // Labels keep their letter case (the style would upper-case buttons).
    font.capitalization: Font.MixedCase
    background: Rectangle {
        color: routed.pageBackground
    }

    UpdatePrompt {
        objectName: "updatePrompt"
        anchors.fill: parent

        AppShell {
            objectName: "appShell"
            anchors.fill: parent
        }
    }
}
