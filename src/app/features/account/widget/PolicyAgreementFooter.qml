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
    text: footer.escaped(footer.leadIn)
          + "<a href=\"terms\"><b>Terms</b></a> and <a href=\"privacy\"><b>Privacy Policy</b></a>."
    onLinkActivated: (link) => links.open(link)

    function escaped(plain) {
        return plain.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    HoverHandler {
        cursorShape: footer.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
