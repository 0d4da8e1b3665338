import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// One page on a branch stack: an opaque surface that keeps its page's state
// while covered, loading the page's QML file and handing it its entry
// (name, params, location) when it takes one. A page that cannot be built
// shows a small error with Retry instead of a blank surface, and is loaded
// again by itself a little later (PageLoadRetry).
Rectangle {
    id: frame
    property var entry: ({})
    readonly property string transition: entry.transition || ""
    readonly property Item page: loader.item

    color: Material.backgroundColor
    objectName: "page:" + (entry.name || "")

    Loader {
        id: loader
        anchors.fill: parent
        source: frame.entry.url || ""
        onLoaded: {
            if (item.hasOwnProperty("entry"))
                item.entry = frame.entry
        }
        onStatusChanged: {
            if (status === Loader.Error)
                recovery.loadFailed()
            else if (status === Loader.Ready)
                recovery.loaded()
        }
    }

    PageLoadRetry {
        id: recovery
        page: frame.entry.page || frame.entry.name || ""
        onReload: {
            loader.source = ""
            loader.source = Qt.binding(() => frame.entry.url || "")
        }
    }

    // Only controls every page uses, so that this shows when a page could
    // not load the modules of its own.
    Column {
        objectName: "pageLoadError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 360)
        spacing: 12
        visible: recovery.failed

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 16
            text: "This page could not be opened."
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            opacity: 0.7
            text: "Trying again in a moment."
        }
        Button {
            objectName: "pageLoadRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            text: "Retry"
            onClicked: recovery.retry()
        }
    }
}
