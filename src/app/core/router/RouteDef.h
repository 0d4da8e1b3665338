#pragma once

#include <QString>
#include <optional>

#include "core/router/TransitionType.h"

namespace velqor {

// One route of the routing configuration. `fullPath` is the location that
// follows from its parents ("/settings/route-options/per-app-proxy"), with
// ":<name>" segments for path parameters. `branch` is the index of the shell
// branch it lives in, or -1 for a route on the root navigator outside the
// shell. `parent` names the route it is pushed on (empty for a branch root
// or a top-level route). A page without `transition` uses the default one.
struct RouteDef {
    QString name;
    QString path;
    QString fullPath;
    QString page;
    int branch = -1;
    QString parent;
    std::optional<TransitionType> transition;
    // The branch's focus scope name, for a branch root; empty otherwise.
    QString focusScope;
    // A pop on this page goes to the route named "home" instead.
    bool refusesPop = false;

    friend bool operator==(const RouteDef&, const RouteDef&) = default;
};

}  // namespace velqor
