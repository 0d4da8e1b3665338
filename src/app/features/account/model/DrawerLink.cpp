/*
 * Maps each drawer entry to an address by joining a configured base with a fixed path. Nothing
 * here checks that the result can be opened.
 */
#include "features/account/model/DrawerLink.h"

#include <QUrl>
#include <QUrlQuery>

namespace velqor {

namespace {

// `base` without its trailing slashes, then `path`.
QString pageOf(const QString& base, const QString& path) {
    QString trimmed = base.trimmed();
    // The paths bring their own leading slash, so a base "site//" with "/terms" gives
    // "site/terms".
    while (trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    return trimmed + path;
}

}  // namespace

QString drawerLinkAddress(DrawerLink link, const QString& site, const QString& store) {
    switch (link) {
        case DrawerLink::contactUs:
            return pageOf(site, QStringLiteral("/contact-us"));
        case DrawerLink::website:
            // The root page has no path of its own, so a blank site gives an empty text here
            // instead of a lone "/".
            return site.trimmed().isEmpty() ? QString() : pageOf(site, QStringLiteral("/"));
        case DrawerLink::rateUs: {
            QUrl url(pageOf(store, QStringLiteral("/store/apps/details")));
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("id"), QStringLiteral("com.velqor.vpn"));
            url.setQuery(query);
            return url.toString();
        }
        case DrawerLink::privacyPolicy:
            return pageOf(site, QStringLiteral("/privacy"));
        case DrawerLink::termsOfService:
            return pageOf(site, QStringLiteral("/terms"));
        case DrawerLink::download:
            return pageOf(site, QStringLiteral("/download"));
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

}  // namespace velqor
