/*
 * Checks a link's text before handing it to the platform launcher. Both public functions go
 * through the same check, so they agree on what can be opened.
 */
#include "utils/ExternalLink.h"

#include <QUrl>

#include "platform/launcher/UrlLauncher.h"

namespace velqor {

namespace {

// Why `link` cannot be opened, or nothing when it can.
const char* unopenableBecause(const QString& link) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    // Strict parsing leaves a malformed address invalid; "example/page" parses but has no scheme,
    // so it counts as relative and is refused.
    if (link.trimmed().isEmpty() || !url.isValid() || url.isRelative()) {
        return "not an absolute address";
    }
    const QString scheme = url.scheme().toLower();
    // Other schemes may have no host: "mailto:x" passes, while "https:" followed by a path alone
    // does not.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        url.host().isEmpty()) {
        return "web address without a host";
    }
    return nullptr;
}

}  // namespace

bool isOpenableLink(const QString& link) {
    return unopenableBecause(link) == nullptr;
}

void launchExternalLink(platform::UrlLauncher* launcher, const QString& link) {
    if (const char* reason = unopenableBecause(link)) {
        throw ExternalLinkException(reason);
    }
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!launcher) {
        throw ExternalLinkException("no launcher");
    }
    if (!launcher->launch(url)) {
        throw ExternalLinkException("the platform did not open the address");
    }
}

}  // namespace velqor
