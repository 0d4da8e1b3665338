/*
 * Reduces a link to a form fit for display by parsing it strictly and building a new URL from the
 * parts allowed to show.
 */
#include "core/utils/RedactLink.h"

#include <QUrl>

namespace velqor {

QString redactLink(const QString& link) {
    if (link.isEmpty()) {
        return link;
    }
    static const QString kElided = QStringLiteral("…");
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return kElided;
    }
    const bool more = (!url.path().isEmpty() && url.path() != QLatin1String("/")) ||
                      url.hasQuery() || url.hasFragment();
    if (url.host().isEmpty()) {
        // No authority ("scheme:opaque"): everything after the scheme may be secret.
        return url.scheme() + QStringLiteral(":") + kElided;
    }
    // Starting from an empty URL means user information is left out without having to be removed.
    QUrl shown;
    shown.setScheme(url.scheme());
    shown.setHost(url.host());
    // Without a port this passes -1, which leaves the port unset.
    shown.setPort(url.port());
    QString text = shown.toString(QUrl::FullyEncoded);
    if (more) {
        text += QStringLiteral("/") + kElided;
    }
    return text;
}

}  // namespace velqor
