import QtQuick
import Velqor.App

// The WARP page (route "warpOptions"); its rows come from WarpOptionsPageModel.
PreferenceListPage {
    titleText: Strings.tr.t("pages.settings.warp.title")
    pageModel: WarpOptionsPageModel {}
}
