import QtQuick
import Velqor.App
import QtQuick.Controls
import QtQuick.Controls.Material

// A single dense form field. Its writing direction follows its own text
// (TextDirectionEstimate): right to left when the text reads so, left to
// right otherwise, and the surrounding direction while it is empty.
// validate() runs `validator` (a function of the text giving an error text,
// empty when valid) only when the form asks for it.
Column {
    id: field

    property alias text: textInput.text
    property string labelText
    property string hintText
    property int maxLines: 1
    property bool autocorrect: true
    property var validator: null
    property alias inputValidator: textInput.validator
    property string errorText
    readonly property int textDirection: TextDirectionEstimate.of(textInput.text)
    property alias input: textInput

    signal changed(string text)

    function validate() {
        errorText = validator ? (validator(textInput.text) || "") : "";
        return errorText === "";
    }

    spacing: 2
    LayoutMirroring.enabled: textDirection === -1 ? undefined : textDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true

    Label {
        visible: field.labelText !== ""
        text: field.labelText
        textFormat: Text.PlainText
        font.pixelSize: 12
        opacity: 0.8
    }

    TextField {
        id: textInput
        objectName: "customTextFormFieldInput"
        width: field.width
        horizontalAlignment: TextInput.AlignLeft
        topPadding: 6
        bottomPadding: 6
        placeholderText: field.hintText
        font.family: Theme.fontFamily !== "" ? Theme.fontFamily : Qt.application.font.family
        inputMethodHints: field.autocorrect ? Qt.ImhNone : Qt.ImhNoPredictiveText
        visible: field.maxLines <= 1
        onTextEdited: field.changed(text)
        onAccepted: {
            const next = nextItemInFocusChain(true);
            if (next)
                next.forceActiveFocus();
        }
    }

    ScrollView {
        width: field.width
        height: Math.min(area.implicitHeight, field.maxLines * area.font.pixelSize * 1.6 + area.topPadding + area.bottomPadding)
        visible: field.maxLines > 1

        TextArea {
            id: area
            text: textInput.text
            horizontalAlignment: TextEdit.AlignLeft
            placeholderText: field.hintText
            wrapMode: TextEdit.Wrap
            font.family: textInput.font.family
            inputMethodHints: textInput.inputMethodHints
            onTextChanged: {
                if (text !== textInput.text) {
                    textInput.text = text;
                    field.changed(text);
                }
            }
        }
    }

    Label {
        visible: field.errorText !== ""
        text: field.errorText
        textFormat: Text.PlainText
        color: Theme.colors.error
        font.pixelSize: 12
    }
}
