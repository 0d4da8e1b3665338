import QtQuick
import Velqor.App

// The root item placed into the host's window. It shows nothing until
// start-up hands it the root view (RootView::mount sets `rootView`).
Item {
    id: root

    property RootView rootView: null

    Loader {
        objectName: "rootViewLoader"
        anchors.fill: parent
        active: root.rootView !== null
        sourceComponent: App {
            rootView: root.rootView
        }
    }
}
