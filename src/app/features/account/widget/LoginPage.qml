import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velqor.App

// The sign-in page (route "login"), the only page a signed-out user sees:
// the logo and title, the session-expired box, the provider buttons or the
// e-mail view in their place, the privacy card and the policy line; centred,
// scrollable, at most 420 wide. Its texts are fixed English texts. Notices
// show in a snack bar of its own, a new one replacing the one shown.
Page {
    id: page
    objectName: "loginPage"
    property var entry: ({})

    background: Rectangle { color: Material.backgroundColor }

    LoginPageModel {
        id: vm
        objectName: "loginPageModel"
        onNotice: (text) => snackBar.show(text)
    }

    // A white pill with a provider's mark and its name; while its sign-in
    // runs a ring in the provider's colour stands in for the mark.
    component ProviderButton: AbstractButton {
        id: button
        property string mark
        property color ringColor
        property bool busy: false
        Layout.fillWidth: true
        implicitHeight: 52
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        background: Rectangle {
            radius: height / 2
            color: button.down ? "#ECECEC" : button.hovered ? "#F5F5F5" : "#FFFFFF"
            border.width: 1
            border.color: button.visualFocus ? Theme.colors.primary : "#DADCE0"
            opacity: button.enabled || button.busy ? 1 : 0.6
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 12
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    Image {
                        anchors.fill: parent
                        visible: !button.busy
                        source: button.mark
                        sourceSize.width: 40
                        sourceSize.height: 40
                        opacity: button.enabled ? 1 : 0.6
                    }
                    ProgressRing {
                        anchors.fill: parent
                        visible: button.busy
                        color: button.ringColor
                    }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.text
                    color: "#1F1F1F"
                    opacity: button.enabled || button.busy ? 1 : 0.6
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "loginScroller"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(420, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: (scroller.contentHeight - implicitHeight) / 2
            spacing: 0

            Image {
                objectName: "loginLogo"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 112
                Layout.preferredHeight: 112
                sourceSize.width: 224
                sourceSize.height: 224
                source: "qrc:/Velqor/App/assets/images/logo_blue.svg"
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                text: "Velqor"
                font.pixelSize: 28
                font.weight: Font.DemiBold
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                text: "Sign in to connect"
                font.pixelSize: 15
                color: Material.hintTextColor
            }

            Rectangle {
                objectName: "sessionExpiredBox"
                Layout.fillWidth: true
                Layout.topMargin: 20
                visible: vm.sessionExpired
                radius: 10
                color: Theme.colors.secondaryContainer
                implicitHeight: expiredRow.implicitHeight + 24
                RowLayout {
                    id: expiredRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    Label {
                        Layout.alignment: Qt.AlignTop
                        text: "info"
                        font.family: "Material Icons"
                        font.pixelSize: 20
                        color: Theme.colors.onSecondaryContainer
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "Your session expired. Sign in again. Your subscription and settings are unchanged."
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Theme.colors.onSecondaryContainer
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }

            ColumnLayout {
                objectName: "providerButtons"
                Layout.fillWidth: true
                Layout.topMargin: 28
                visible: !vm.emailViewShown
                spacing: 12

                ProviderButton {
                    objectName: "googleButton"
                    text: "Continue with Google"
                    mark: "qrc:/Velqor/App/assets/icons/signin_google.svg"
                    ringColor: "#4285F4"
                    busy: vm.busyProvider === "google"
                    enabled: vm.buttonsEnabled
                    onClicked: vm.signIn("google")
                }
                ProviderButton {
                    objectName: "appleButton"
                    text: "Continue with Apple"
                    mark: "qrc:/Velqor/App/assets/icons/signin_apple.svg"
                    ringColor: "#1F1F1F"
                    busy: vm.busyProvider === "apple"
                    enabled: vm.buttonsEnabled
                    onClicked: vm.signIn("apple")
                }
                ProviderButton {
                    objectName: "microsoftButton"
                    text: "Continue with Microsoft"
                    mark: "qrc:/Velqor/App/assets/icons/signin_microsoft.svg"
                    ringColor: "#05A6F0"
                    busy: vm.busyProvider === "microsoft"
                    enabled: vm.buttonsEnabled
                    onClicked: vm.signIn("microsoft")
                }
                AbstractButton {
                    id: emailButton
                    objectName: "emailButton"
                    Layout.fillWidth: true
                    implicitHeight: 52
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    enabled: vm.buttonsEnabled
                    text: "Continue with email"
                    onClicked: vm.emailViewShown = true
                    background: Rectangle {
                        radius: height / 2
                        color: Theme.colors.secondaryContainer
                        opacity: emailButton.enabled ? 1 : 0.6
                        Rectangle {
                            anchors.fill: parent
                            radius: parent.radius
                            color: Theme.colors.onSecondaryContainer
                            opacity: emailButton.down ? 0.12 : emailButton.hovered ? 0.08 : 0
                        }
                    }
                    contentItem: Item {
                        Row {
                            anchors.centerIn: parent
                            spacing: 12
                            opacity: emailButton.enabled ? 1 : 0.6
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "alternate_email"
                                font.family: "Material Icons"
                                font.pixelSize: 20
                                color: Theme.colors.onSecondaryContainer
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: emailButton.text
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: Theme.colors.onSecondaryContainer
                            }
                        }
                    }
                }
            }

            Loader {
                id: emailView
                objectName: "emailViewLoader"
                Layout.fillWidth: true
                Layout.topMargin: 28
                active: vm.emailViewShown
                visible: active
                sourceComponent: EmailLoginView {
                    onBack: vm.emailViewShown = false
                    onNotice: (text) => snackBar.show(text)
                }
            }

            DataDisclosureCard {
                Layout.fillWidth: true
                Layout.topMargin: 28
            }

            PolicyAgreementFooter {
                Layout.fillWidth: true
                Layout.topMargin: 16
                leadIn: "By continuing, you agree to our "
            }
        }
    }

    // The page's own snack bar: one notice at a time, the newest replacing
    // the one shown; outside text, shown as plain text.
    Rectangle {
        id: snackBar
        objectName: "loginSnackBar"
        property string text: ""
        property bool shown: false

        function show(notice) {
            text = notice
            shown = true
            hideTimer.restart()
        }

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: Math.min(parent.width - 32, Math.max(280, snackText.implicitWidth + 32))
        implicitHeight: snackText.implicitHeight + 28
        radius: 4
        color: Theme.colors.inverseSurface
        visible: shown
        z: 10

        Label {
            id: snackText
            objectName: "loginSnackBarText"
            anchors.fill: parent
            anchors.margins: 14
            text: snackBar.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onInverseSurface
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
        }

        Timer {
            id: hideTimer
            interval: 4000
            onTriggered: snackBar.shown = false
        }
    }
}
