import QtQuick
import QtQuick.Controls.Material
import Velqor.App

// The policy line under the sign-in page: the lead-in, then "Terms" and
// "Privacy Policy" as links (primary colour, semi-bold, underlined, a
// pointing hand) that open the product site's pages in the browser.
Label {
    id: footer
    objectName: "policyAgreementFooter"
    property string leadIn: ""

    PolicyLinksModel {
        id: links
    }

    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    font.pixelSize: 12
    color: Material.hintTextColor
    linkColor: Theme.colors.primary
    // Only our own fixed texts: the lead-in and the two links.
    textFormat: Text.StyledText
    text: footer.escaped(footer.leadIn) + footer.link("terms", "Terms") + " and "
          + footer.link("privacy", "Privacy Policy") + "."
    onLinkActivated: (link) => links.open(link)

    // A link only where it can open (a build without a site address has
    // none); otherwise the name in bold.
    function link(name, label) {
        return links.canOpen(name) ? "<a href=\"" + name + "\"><b>" + label + "</b></a>"
                                   : "<b>" + label + "</b>"
    }

    function escaped(plain) {
        return plain.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    HoverHandler {
        cursorShape: footer.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
