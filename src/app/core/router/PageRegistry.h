#pragma once

#include <QString>
#include <QUrl>

namespace velqor {

// Where each page of the route table lives as a QML file. A page that has
// not been built yet shows the placeholder page, which names it.
class PageRegistry {
  public:
    // The page's QML file; the placeholder for a page not listed.
    static QUrl pageUrl(const QString& page);
    static bool isBuilt(const QString& page);
    static QUrl placeholderUrl();
};

}  // namespace velqor
