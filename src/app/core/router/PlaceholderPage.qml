import QtQuick
import QtQuick.Controls.Material

// Stands in for a page that has not been built yet, and says so.
Item {
    id: placeholder
    property var entry: ({})

    Label {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, implicitWidth)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        opacity: 0.7
        text: (placeholder.entry.page || "This page") + " is not built yet"
    }
}
