import QtQuick
import QtQuick.Controls.Material

// One page on a branch stack: an opaque surface that keeps its page's state
// while covered, loading the page's QML file and handing it its entry
// (name, params, location) when it takes one.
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
    }
}
