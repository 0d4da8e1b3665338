/*
 * Decides where a navigation should go from the sign-in status and the location, taking up a
 * profile link on the way. The link is extracted first and the status judged second. The caller
 * owns the pending link, and this code keeps no state between calls.
 */
#include "core/router/AppRedirect.h"

#include <QUrl>
#include <QUrlQuery>
#include <optional>

namespace velqor {

namespace {

QString schemeOf(const QString& location) {
    const auto colon = location.indexOf(':');
    // A location such as "/home" has no colon and so no scheme; a leading colon counts as none
    // too.
    if (colon <= 0) {
        return {};
    }
    return location.left(colon).toLower();
}

std::optional<QString> takeLink(const QString& location, QString& pendingAppLink) {
    // Returns before the pending link is touched, so that one waits for a later pass.
    if (AppRedirect::profileLinkSchemes().contains(schemeOf(location))) {
        return location;
    }
    if (!pendingAppLink.isEmpty()) {
        return std::exchange(pendingAppLink, QString());
    }
    const QUrl url(location);
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("url"))) {
        return query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
    }
    return std::nullopt;
}

}  // namespace

const QStringList& AppRedirect::profileLinkSchemes() {
    static const QStringList schemes{"v2ray", "v2rayn",    "v2rayng",
                                     "clash", "clashmeta", "sing-box"};
    return schemes;
}

RedirectDecision AppRedirect::redirect(SignInStatus status, const QString& location,
                                       QString& pendingAppLink) {
    // Only the path is compared, so "/login" with a query still counts.
    const bool atLogin = QUrl(location).path() == QStringLiteral("/login");
    const auto link = takeLink(location, pendingAppLink);
    const QString home = QStringLiteral("/home");
    switch (status) {
        case SignInStatus::loading:
            return {};
        case SignInStatus::signedIn:
            // Tested before `atLogin`, since a plain move to "/home" would lose the link.
            if (link) {
                return {.location = home, .sheetLink = *link};
            }
            if (atLogin) {
                return {.location = home, .sheetLink = std::nullopt};
            }
            return {};
        case SignInStatus::signedOut:
            // Already there; sending the user to "/login" again would repeat the redirect.
            if (atLogin) {
                return {};
            }
            return {.location = QStringLiteral("/login"), .sheetLink = std::nullopt};
    }
    return {};
}

}  // namespace velqor
