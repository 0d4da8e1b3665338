import QtQuick
import QtQuick.Controls.Material

// "Cloudflare WARP consent": the description with its two links, Decline
// (false) and Agree (true); Escape or a click outside counts as declined.
// Two invisible focus targets before the text let Tab reach the links: a
// link is green while its target has the focus, and releasing Select, Enter
// or Tab on a target opens its page.
AppDialog {
    id: dialog
    focus: true
    titleText: Strings.tr.t("dialogs.warpLicense.title")

    component LinkFocusTarget: Item {
        required property string link
        objectName: "linkFocusTarget"
        width: 0
        height: 0
        activeFocusOnTab: true
        Accessible.role: Accessible.Link
        onActiveFocusChanged: {
            if (dialog.model)
                dialog.model.setLinkFocused(link, activeFocus)
        }
        Keys.onReleased: event => {
            if (dialog.model && dialog.model.linkKeyReleased(link, event.key))
                event.accepted = true
        }
    }

    contentItem: ScrollView {
        implicitWidth: 440
        implicitHeight: Math.min(links.implicitHeight, 400)
        contentWidth: availableWidth
        clip: true

        // Focused when the dialog opens, so that the first Tab stops are
        // the two link targets, before the buttons.
        FocusScope {
            id: links
            objectName: "warpLinks"
            width: parent.width
            implicitHeight: column.implicitHeight
            focus: true
            // The default chain passes over the zero-sized targets.
            KeyNavigation.tab: termsTarget

            Column {
                id: column
                width: parent.width

                LinkFocusTarget {
                    id: termsTarget
                    link: "warp-terms-of-service"
                    KeyNavigation.tab: privacyTarget
                }
                LinkFocusTarget {
                    id: privacyTarget
                    link: "warp-privacy-policy"
                    KeyNavigation.tab: declineButton
                    KeyNavigation.backtab: termsTarget
                }

                Label {
                    id: description
                    objectName: "warpDescription"
                    width: parent.width
                    text: dialog.model ? dialog.model.descriptionText : ""
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    onLinkActivated: link => dialog.model.openLink(link)

                    HoverHandler {
                        cursorShape: description.hoveredLink.length > 0 ? Qt.PointingHandCursor
                                                                        : Qt.ArrowCursor
                    }
                }
            }
        }
    }

    onOpened: links.forceActiveFocus()

    footer: DialogButtonBox {
        Button {
            id: declineButton
            objectName: "declineButton"
            flat: true
            text: Strings.tr.t("common.decline")
            onClicked: dialog.model.decline()
        }
        Button {
            objectName: "agreeButton"
            flat: true
            text: Strings.tr.t("common.agree")
            onClicked: dialog.model.agree()
        }
    }
}
