import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The e-mailed-code sign-in, in place of the provider buttons: the e-mail
// step (the address, "Send code") and the code step (six digits, "Verify &
// sign in", resend after the cooldown). The rules live in EmailLoginModel;
// `notice` asks the page for a snack bar, `back` returns to the buttons.
ColumnLayout {
    id: view
    objectName: "emailLoginView"
    signal back()
    signal notice(string text)
    spacing: 12

    EmailLoginModel {
        id: vm
        objectName: "emailLoginModel"
        onNotice: (text) => view.notice(text)
    }

    // A full-width filled button; while busy a ring stands in for its
    // label and a press does nothing.
    component PrimaryButton: Button {
        id: primary
        property bool busy: false
        Layout.fillWidth: true
        implicitHeight: 52
        topInset: 0
        bottomInset: 0
        // Filled in the primary colour with its own text colour: the style's
        // highlighted button keeps white text, unreadable on the dark theme's
        // light primary.
        Material.background: Theme.colors.primary
        Material.foreground: Theme.colors.onPrimary
        font.capitalization: Font.MixedCase
        font.pixelSize: 15
        font.weight: Font.DemiBold
        contentItem: Item {
            implicitHeight: 24
            Label {
                anchors.centerIn: parent
                visible: !primary.busy
                text: primary.text
                font: primary.font
                color: Theme.colors.onPrimary
            }
            ProgressRing {
                anchors.centerIn: parent
                visible: primary.busy
                width: 20
                height: 20
                color: Theme.colors.onPrimary
            }
        }
    }

    // E-mail step.
    ColumnLayout {
        Layout.fillWidth: true
        visible: !vm.codeSent
        spacing: 12

        Label {
            text: "Email"
            font.pixelSize: 12
            opacity: 0.8
        }
        TextField {
            id: emailField
            objectName: "emailField"
            Layout.fillWidth: true
            // An address reads left to right in every language: the field
            // and its icon keep that order in a right-to-left layout too.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            leftPadding: 40
            placeholderText: "you@example.com"
            text: vm.email
            enabled: !vm.busy
            horizontalAlignment: TextInput.AlignLeft
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            onTextEdited: vm.email = text
            onAccepted: vm.sendCode()
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "alternate_email"
                font.family: "Material Icons"
                font.pixelSize: 22
                color: Material.hintTextColor
            }
        }
        Label {
            Layout.fillWidth: true
            text: "We'll email you a 6-digit code, no password needed."
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Material.hintTextColor
            horizontalAlignment: Text.AlignLeft
        }
        PrimaryButton {
            objectName: "sendCodeButton"
            text: "Send code"
            busy: vm.busy
            onClicked: if (!busy) vm.sendCode()
        }
    }

    // Code step.
    ColumnLayout {
        Layout.fillWidth: true
        visible: vm.codeSent
        spacing: 12

        Label {
            objectName: "codeSentTo"
            Layout.fillWidth: true
            text: "Enter the 6-digit code sent to " + vm.sentTo + "."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        TextField {
            id: codeField
            objectName: "codeField"
            Layout.fillWidth: true
            text: vm.code
            enabled: !vm.busy
            maximumLength: 6
            horizontalAlignment: TextInput.AlignHCenter
            font.pixelSize: 26
            font.weight: Font.DemiBold
            font.letterSpacing: 8
            inputMethodHints: Qt.ImhDigitsOnly
            onTextEdited: vm.code = text
            onAccepted: vm.verify()
            onVisibleChanged: if (visible) forceActiveFocus()

            // Material hides the placeholder of a centred field while it
            // has the focus, which this one takes as it appears: the hint
            // is drawn here instead, until the first digit.
            Label {
                objectName: "codeHint"
                // A text field has no available width of its own: its
                // paddings taken off, the hint spans the typed text's room
                // and is centred as the code is.
                x: codeField.leftPadding
                y: codeField.topPadding
                width: codeField.width - codeField.leftPadding - codeField.rightPadding
                height: codeField.height - codeField.topPadding - codeField.bottomPadding
                visible: codeField.length === 0 && codeField.preeditText.length === 0
                text: "000000"
                font: codeField.font
                color: Material.hintTextColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: codeField.verticalAlignment
                elide: Text.ElideRight
            }
        }
        PrimaryButton {
            objectName: "verifyButton"
            text: "Verify & sign in"
            busy: vm.busy
            onClicked: if (!busy) vm.verify()
        }
        Button {
            objectName: "resendButton"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            font.capitalization: Font.MixedCase
            text: vm.resendLabel
            enabled: vm.resendEnabled
            onClicked: vm.resend()
        }
    }

    Button {
        objectName: "otherWaysButton"
        Layout.alignment: Qt.AlignHCenter
        flat: true
        font.capitalization: Font.MixedCase
        enabled: !vm.busy
        text: vm.codeSent ? "Use a different email" : "Other ways to sign in"
        onClicked: vm.codeSent ? vm.useDifferentEmail() : view.back()
    }
}
