/*
 * Checks the address drawerLinkAddress() builds from a link, a site base and a store base. The
 * table varies the site base, from no trailing slash to two and down to an empty text, while the
 * store base stays fixed. A last check gives the store base a trailing slash of its own.
 */
#include <gtest/gtest.h>

#include "features/account/model/DrawerLink.h"

namespace velqor {
namespace {

TEST(DrawerLink, PagesOfTheSiteAndTheStoreListing) {
    const QString site = QStringLiteral("https://velqor.example");
    const QString store = QStringLiteral("https://play.example");
    struct Case {
        DrawerLink link;
        const char* siteText;
        const char* expected;
    };
    // Trailing slashes of the base are dropped before the path is joined, so a base ending in "//"
    // still gives a single slash before "download". The rateUs row has an empty site because that
    // link is built from the store base alone.
    for (const auto& c : {
             Case{DrawerLink::contactUs, "https://velqor.example",
                  "https://velqor.example/contact-us"},
             Case{DrawerLink::website, "https://velqor.example", "https://velqor.example/"},
             Case{DrawerLink::privacyPolicy, "https://velqor.example",
                  "https://velqor.example/privacy"},
             Case{DrawerLink::termsOfService, "https://velqor.example/",
                  "https://velqor.example/terms"},
             Case{DrawerLink::download, "https://velqor.example//",
                  "https://velqor.example/download"},
             Case{DrawerLink::rateUs, "",
                  "https://play.example/store/apps/details?id=com.velqor.vpn"},
             // An empty site gives bare paths (refused when opened) and no
             // root page at all.
             Case{DrawerLink::contactUs, "", "/contact-us"},
             Case{DrawerLink::website, "", ""},
         }) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(drawerLinkAddress(c.link, QString::fromUtf8(c.siteText), store),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(drawerLinkAddress(DrawerLink::rateUs, site, QStringLiteral("https://play.example/")),
              QStringLiteral("https://play.example/store/apps/details?id=com.velqor.vpn"));
}

}  // namespace
}  // namespace velqor
