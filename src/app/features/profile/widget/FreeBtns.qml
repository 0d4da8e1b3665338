import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// The free section: a progress indicator while the free list loads, then
// "Failed to load" or "No free subscription was found" (the list is never
// filled).
Item {
    id: free
    property QtObject model
    readonly property string status: model ? model.freeStatus : "loading"

    BusyIndicator {
        anchors.centerIn: parent
        running: free.visible && free.status === "loading"
        visible: running
    }
    Label {
        objectName: "freeFailedText"
        anchors.centerIn: parent
        visible: free.status === "failed"
        text: Strings.tr.t("pages.profiles.failedToLoad")
        textFormat: Text.PlainText
    }
    Label {
        objectName: "freeEmptyText"
        anchors.centerIn: parent
        visible: free.status === "empty"
        text: Strings.tr.t("pages.profiles.freeSubNotFound")
        textFormat: Text.PlainText
        font.pixelSize: 12
    }
}
