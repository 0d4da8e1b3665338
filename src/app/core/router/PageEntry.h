#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include "core/router/RouteDef.h"

namespace velqor {

// One page on a navigator's stack: the route it shows, its path parameters,
// its own location and a key unique within the router's life.
struct PageEntry {
    QString key;
    RouteDef route;
    QMap<QString, QString> params;
    QString location;

    // What QML stacks: key, name, page, url (the page's QML file),
    // transition ("slide", "fade" or "" for the default), params, location,
    // focusScope.
    QVariantMap toVariant() const;
};

}  // namespace velqor
