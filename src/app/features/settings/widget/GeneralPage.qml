import QtQuick
import Velqor.App

// The general settings page (route "general"); its rows come from GeneralPageModel.
PreferenceListPage {
    titleText: Strings.tr.t("pages.settings.general.title")
    pageModel: GeneralPageModel {}
}
