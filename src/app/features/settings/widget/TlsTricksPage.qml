import QtQuick
import Velqor.App

// The TLS tricks page (route "tlsTricks"); its rows come from TlsTricksPageModel.
PreferenceListPage {
    titleText: Strings.tr.t("pages.settings.tlsTricks.title")
    pageModel: TlsTricksPageModel {}
}
