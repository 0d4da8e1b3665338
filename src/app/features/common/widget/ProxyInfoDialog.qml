import QtQuick
import QtQuick.Controls.Material

// The details of one outbound: its display tag as a selectable title, its
// rows, and Close.
AppDialog {
    id: dialog
    focus: true

    header: TextEdit {
        objectName: "proxyInfoTitle"
        text: dialog.model ? dialog.model.title : ""
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: Material.foreground
        selectionColor: Material.accent
        font.pixelSize: 20
        font.weight: Font.Medium
        padding: 24
        bottomPadding: 0
        horizontalAlignment: TextEdit.AlignLeft
        LayoutMirroring.enabled: Strings.rightToLeft
    }

    contentItem: OutboundInfoWidget {
        rows: dialog.model ? dialog.model.rows : []
        onLinkTapped: index => dialog.model.openRow(index)
    }

    footer: DialogButtonBox {
        Button {
            objectName: "closeButton"
            flat: true
            text: Strings.tr.t("common.close")
            onClicked: dialog.model.close()
        }
    }
}
