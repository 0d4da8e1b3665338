import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The progress of an add: "Adding profile...", an indeterminate bar and
// Cancel, which resets the add holder.
Item {
    id: loading
    property QtObject model

    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            objectName: "addingProfileText"
            Layout.fillWidth: true
            text: Strings.tr.t("pages.profileDetails.form.loading")
            textFormat: Text.PlainText
            font.pixelSize: 16
        }
        ProgressBar {
            objectName: "addingProfileProgress"
            Layout.fillWidth: true
            indeterminate: true
            background: Item { implicitHeight: 4 }
        }
        Button {
            objectName: "cancelAddButton"
            Layout.alignment: Qt.AlignRight
            flat: true
            text: qsTranslate("QPlatformTheme", "Cancel")
            onClicked: loading.model.cancelAdd()
        }
    }
}
