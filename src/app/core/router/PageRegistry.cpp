/*
 * Maps the page names used by routes to their QML files in the application's resources. pageUrl()
 * falls back to the placeholder for a name that is not listed, so a caller gets a URL to load
 * either way.
 */
#include "core/router/PageRegistry.h"

#include <QHash>

namespace velqor {

namespace {

// Page name -> QML file under qrc:/Velqor/App/. A page adds its line here
// when it lands.
const QHash<QString, QString>& builtPages() {
    // Built on the first call and shared from then on. Every call returns the same table, which
    // lets pageUrl() compare an iterator from one call with the end taken from another.
    static const QHash<QString, QString> pages{
        {QStringLiteral("HomePage"), QStringLiteral("features/home/widget/HomePage.qml")},
        {QStringLiteral("ProxiesOverviewPage"),
         QStringLiteral("features/proxy/widget/ProxiesOverviewPage.qml")},
        {QStringLiteral("SettingsPage"),
         QStringLiteral("features/settings/widget/SettingsPage.qml")},
        {QStringLiteral("GeneralPage"), QStringLiteral("features/settings/widget/GeneralPage.qml")},
        {QStringLiteral("RouteOptionsPage"),
         QStringLiteral("features/settings/widget/RouteOptionsPage.qml")},
        {QStringLiteral("PerAppProxyPage"),
         QStringLiteral("features/per_app_proxy/widget/PerAppProxyPage.qml")},
        {QStringLiteral("InboundOptionsPage"),
         QStringLiteral("features/settings/widget/InboundOptionsPage.qml")},
        {QStringLiteral("TlsTricksPage"),
         QStringLiteral("features/settings/widget/TlsTricksPage.qml")},
        {QStringLiteral("WarpOptionsPage"),
         QStringLiteral("features/settings/widget/WarpOptionsPage.qml")},
        {QStringLiteral("AboutPage"), QStringLiteral("features/about/widget/AboutPage.qml")},
        {QStringLiteral("LogsPage"), QStringLiteral("features/log/widget/LogsPage.qml")},
        {QStringLiteral("LoginPage"), QStringLiteral("features/account/widget/LoginPage.qml")},
        {QStringLiteral("ProfileDetailsPage"),
         QStringLiteral("features/profile/widget/ProfileDetailsPage.qml")},
        {QStringLiteral("ProfilesPage"),
         QStringLiteral("features/profile/widget/ProfilesPage.qml")},
    };
    return pages;
}

}  // namespace

// Names are matched exactly, including case. "LogsPage" gives
// qrc:/Velqor/App/features/log/widget/LogsPage.qml, while "logsPage" gives the placeholder.
QUrl PageRegistry::pageUrl(const QString& page) {
    const auto found = builtPages().constFind(page);
    if (found == builtPages().constEnd()) {
        return placeholderUrl();
    }
    return QUrl(QStringLiteral("qrc:/Velqor/App/") + found.value());
}

// Tells a listed page from one that pageUrl() would answer with the placeholder. It checks the
// table only, not whether the QML file exists.
bool PageRegistry::isBuilt(const QString& page) {
    return builtPages().contains(page);
}

QUrl PageRegistry::placeholderUrl() {
    return QUrl(QStringLiteral("qrc:/Velqor/App/core/router/PlaceholderPage.qml"));
}

}  // namespace velqor
