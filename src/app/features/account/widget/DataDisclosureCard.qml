import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// What this application collects and what it does not: a lightly tinted
// card with a thin outline and a row for each item.
Rectangle {
    id: card
    objectName: "dataDisclosureCard"
    implicitHeight: body.implicitHeight + 32
    radius: 14
    color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, Theme.dark ? 0.08 : 0.04)
    border.width: 1
    border.color: Theme.colors.outlineVariant

    component Row_: RowLayout {
        id: row
        property string icon
        property color tint
        property string text
        Layout.fillWidth: true
        spacing: 10
        Label {
            Layout.alignment: Qt.AlignTop
            text: row.icon
            font.family: "Material Icons"
            font.pixelSize: 18
            color: row.tint
        }
        Label {
            Layout.fillWidth: true
            text: row.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            horizontalAlignment: Text.AlignLeft
        }
    }

    ColumnLayout {
        id: body
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Label {
            Layout.fillWidth: true
            text: "Your privacy"
            font.bold: true
            font.pixelSize: 15
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            Layout.fillWidth: true
            text: "Here is exactly what this app does and does not collect."
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Material.hintTextColor
            horizontalAlignment: Text.AlignLeft
        }
        Row_ {
            icon: "check_circle"
            tint: Theme.colors.primary
            text: "Your email, to create and sign in to your account."
        }
        Row_ {
            icon: "check_circle"
            tint: Theme.colors.primary
            text: "Anonymous crash diagnostics. You can turn these off in Settings."
        }
        Row_ {
            icon: "hub"
            tint: Material.hintTextColor
            text: "Crash reports go to our error-reporting service, which stores them for us so we can fix faults."
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.colors.outlineVariant
        }
        Row_ {
            icon: "shield"
            tint: Theme.colors.tertiary
            text: "We never log which sites you visit or the contents of your traffic."
        }
    }
}
