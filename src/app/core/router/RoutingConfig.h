#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/router/RouteDef.h"
#include "core/router/RouteMatch.h"

namespace velqor {

// The router's configuration: its routes (flattened, parents first), the
// shell branches in their order and the redirect limit. Made by `loading()`
// while the window's width class is unknown and by `build()` once it is.
struct RoutingConfig {
    // No named route: one unnamed "/home" whose page is an empty surface.
    bool loading = false;
    std::vector<RouteDef> routes;
    // The branch names ("home", "profiles", ...), in shell order.
    QStringList branches;
    int redirectLimit = 5;

    static RoutingConfig loadingConfig();
    // The full table for a narrow (mobile) or wide window; the profiles
    // branch exists only on a wide window with at least one profile.
    static RoutingConfig build(bool isMobile, bool hasAnyProfile);

    const RouteDef* findByName(const QString& name) const;
    // The location of a named route with its path parameters filled in;
    // none for an unknown name or a missing parameter.
    std::optional<QString> namedLocation(const QString& name,
                                         const QMap<QString, QString>& params = {}) const;
    // Resolves a location ("/home/proxies?x=1", "v2ray://..."); none when no
    // route matches it.
    std::optional<RouteMatch> match(const QString& location) const;

    // "RoutingConfig{loading}" or "RoutingConfig{branches: [home, settings]}".
    QString toString() const;

    friend bool operator==(const RoutingConfig&, const RoutingConfig&) = default;
};

}  // namespace velqor
