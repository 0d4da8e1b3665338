import QtQuick
import Velqor.App

// The routing page (route "routeOptions"); its rows come from RouteOptionsPageModel.
PreferenceListPage {
    titleText: Strings.tr.t("pages.settings.routing.title")
    pageModel: RouteOptionsPageModel {}
}
