#pragma once

#include <QMap>
#include <QString>
#include <vector>

#include "core/router/RouteDef.h"

namespace velqor {

// A location resolved against the routing configuration: the pages from the
// branch root (or top-level route) down to the matched route, with the path
// parameters, and the location's path and query.
struct RouteMatch {
    std::vector<RouteDef> chain;
    QMap<QString, QString> params;
    QString path;
    QString query;

    const RouteDef& leaf() const { return chain.back(); }
    int branch() const { return chain.back().branch; }
};

}  // namespace velqor
