#pragma once

#include <QString>
#include <QUrl>

namespace velqor {

// Checks on the addresses the account service provisions.
class TestSites {
  public:
    // Not empty, no ";", an http or https address whose host contains a ".".
    static bool isLaunchableUrl(const QString& text) {
        if (text.isEmpty() || text.contains(QLatin1Char(';'))) {
            return false;
        }
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid()) {
            return false;
        }
        const QString scheme = url.scheme().toLower();
        return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
               url.host().contains(QLatin1Char('.'));
    }
};

}  // namespace velqor
