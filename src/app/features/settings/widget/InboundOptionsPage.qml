import QtQuick
import Velqor.App

// The "VPN / Proxy" page (route "inboundOptions"); its rows come from InboundOptionsPageModel.
PreferenceListPage {
    titleText: "VPN / Proxy"
    pageModel: InboundOptionsPageModel {}
}
