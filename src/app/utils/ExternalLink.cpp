#include "utils/ExternalLink.h"

#include <QUrl>

#include "platform/launcher/UrlLauncher.h"

namespace velqor {

void launchExternalLink(platform::UrlLauncher* launcher, const QString& link) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (link.trimmed().isEmpty() || !url.isValid() || url.isRelative()) {
        throw ExternalLinkException("not an absolute address");
    }
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        url.host().isEmpty()) {
        throw ExternalLinkException("web address without a host");
    }
    if (!launcher) {
        throw ExternalLinkException("no launcher");
    }
    if (!launcher->launch(url)) {
        throw ExternalLinkException("the platform did not open the address");
    }
}

}  // namespace velqor
