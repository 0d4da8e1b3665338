#pragma once

#include <QString>

namespace velqor {

// The outside pages the navigation drawer links to.
enum class DrawerLink { contactUs, website, rateUs, privacyPolicy, termsOfService, download };

// The address of `link`: pages of the product site `site` ("/contact-us",
// the root, "/privacy", "/terms", "/download") or the product's listing on
// the store at `store` ("/store/apps/details?id=com.velqor.vpn"). A page of
// an empty site is the bare path, which launchExternalLink refuses.
QString drawerLinkAddress(DrawerLink link, const QString& site, const QString& store);

}  // namespace velqor
