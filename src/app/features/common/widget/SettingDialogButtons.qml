import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The actions of a settings dialog, at its end in either direction: Reset
// (where the dialog has one) and Cancel, then the confirming action, all
// DialogTextButtons. The text of the outermost button stands 24 px from the
// dialog's edge, as the dialog's content does.
DialogButtonBox {
    // The buttons' own padding (8 px) makes up the rest of the 24 px.
    leftPadding: 16
    rightPadding: 16
}
