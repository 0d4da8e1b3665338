/*
 * Builds the test-site settings from an untyped JSON value, skipping each unusable part on its own
 * so that one bad entry costs no other. The listed sites and the IP-check address are trimmed and
 * then pass the same isLaunchableUrl() test.
 */
#include "features/account/model/TestSites.h"

#include <QUrl>

namespace velqor {

TestSites TestSites::fromJson(const nlohmann::ordered_json& json) {
    TestSites result;
    if (!json.is_object()) {
        return result;
    }
    if (const auto sites = json.find("sites"); sites != json.end() && sites->is_array()) {
        for (const auto& element : *sites) {
            if (!element.is_string()) {
                continue;
            }
            const auto site =
                QString::fromStdString(element.get_ref<const std::string&>()).trimmed();
            if (isLaunchableUrl(site)) {
                result.sites.append(site);
            }
        }
    }
    if (const auto ipCheck = json.find("ipCheckUrl");
        ipCheck != json.end() && ipCheck->is_string()) {
        const auto url = QString::fromStdString(ipCheck->get_ref<const std::string&>()).trimmed();
        if (isLaunchableUrl(url)) {
            result.ipCheckUrl = url;
        }
    }
    const auto review = json.find("iosReviewMode");
    // The type test comes before get<bool>(), which throws on a text or a number; 1 or "true"
    // therefore counts as false.
    result.iosReviewMode = review != json.end() && review->is_boolean() && review->get<bool>();
    return result;
}

bool TestSites::isLaunchableUrl(const QString& text) {
    if (text.isEmpty() || text.contains(QLatin1Char(';'))) {
        return false;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    // A host name without a scheme fails here, and so does "localhost", having no dot.
    return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           url.host().contains(QLatin1Char('.'));
}

}  // namespace velqor
