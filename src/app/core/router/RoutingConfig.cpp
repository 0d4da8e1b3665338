/*
 * Builds the route table for each window class and answers lookups on it by name and by location.
 * build() feeds a table builder that appends branches and routes, parents before children, since a
 * child derives its full path and branch from its parent. namedLocation() turns a name into a
 * location, and match() goes the other way, returning the matched route with its ancestors. Both
 * scan the routes in table order and give none when nothing fits.
 */
#include "core/router/RoutingConfig.h"

#include <QUrl>

namespace velqor {

namespace {

// Empty segments vanish, so surplus slashes do not matter: "/settings" with "/general" gives
// "/settings/general".
QString joinPaths(const QString& parent, const QString& child) {
    QStringList segments = parent.split('/', Qt::SkipEmptyParts);
    segments << child.split('/', Qt::SkipEmptyParts);
    return QStringLiteral("/") + segments.join('/');
}

// Appends to a configuration it only refers to, so that configuration must outlive it. Branches
// and parents must be added before the routes that name them.
class TableBuilder {
  public:
    explicit TableBuilder(RoutingConfig& config) : config_(config) {}

    // The index counts from 0 in call order: on a wide window settings is 2 when the profiles
    // branch exists and 1 when it does not.
    int branch(const QString& name) {
        config_.branches << name;
        return static_cast<int>(config_.branches.size()) - 1;
    }

    void root(int branch, const QString& name, const QString& path, const QString& page,
              bool refusesPop = false) {
        config_.routes.push_back(RouteDef{.name = name,
                                          .path = path,
                                          .fullPath = path,
                                          .page = page,
                                          .branch = branch,
                                          .parent = {},
                                          .transition = std::nullopt,
                                          .focusScope = config_.branches.at(branch),
                                          .refusesPop = refusesPop});
    }

    void child(const QString& parent, const QString& name, const QString& path, const QString& page,
               TransitionType transition) {
        const RouteDef* above = config_.findByName(parent);
        // The new route is complete before push_back runs; the vector may then reallocate and
        // leave `above` dangling, so do not use it afterwards.
        config_.routes.push_back(RouteDef{.name = name,
                                          .path = path,
                                          .fullPath = joinPaths(above->fullPath, path),
                                          .page = page,
                                          .branch = above->branch,
                                          .parent = parent,
                                          .transition = transition,
                                          .focusScope = {},
                                          .refusesPop = false});
    }

  private:
    RoutingConfig& config_;
};

// Needs equal segment counts: "/profiles/:id" takes "/profiles/7" and yields id = 7, but refuses
// "/profiles". On a mismatch `params` stays untouched.
bool segmentsMatch(const QStringList& pattern, const QStringList& segments,
                   QMap<QString, QString>& params) {
    if (pattern.size() != segments.size()) {
        return false;
    }
    QMap<QString, QString> found;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i].startsWith(':')) {
            found.insert(pattern[i].mid(1), segments[i]);
        } else if (pattern[i] != segments[i]) {
            return false;
        }
    }
    params = found;
    return true;
}

}  // namespace

RoutingConfig RoutingConfig::loadingConfig() {
    RoutingConfig config;
    config.loading = true;
    // Having no name, this route cannot be found through findByName(), yet match() still resolves
    // "/home" to it.
    RouteDef home;
    home.path = QStringLiteral("/home");
    home.fullPath = home.path;
    config.routes.push_back(home);
    return config;
}

RoutingConfig RoutingConfig::build(bool isMobile, bool hasAnyProfile) {
    const bool profiles = !isMobile && hasAnyProfile;
    RoutingConfig config;
    TableBuilder table(config);
    using enum TransitionType;

    const int home = table.branch(QStringLiteral("home"));
    table.root(home, "home", "/home", "HomePage");
    table.child("home", "proxies", "/proxies", "ProxiesOverviewPage", fade);
    // profileDetails lies under home on mobile and under profiles on a wide window; on a wide
    // window without profiles the name is unknown and namedLocation() gives none.
    if (isMobile) {
        table.child("home", "profileDetails", "/profile-details/:id", "ProfileDetailsPage", fade);
    }
    if (profiles) {
        const int branch = table.branch(QStringLiteral("profiles"));
        table.root(branch, "profiles", "/profiles", "ProfilesPage");
        table.child("profiles", "profileDetails", "/:id", "ProfileDetailsPage", fade);
    }
    const int settings = table.branch(QStringLiteral("settings"));
    table.root(settings, "settings", "/settings", "SettingsPage", true);
    table.child("settings", "general", "/general", "GeneralPage", slide);
    table.child("settings", "routeOptions", "/route-options", "RouteOptionsPage", slide);
    table.child("routeOptions", "perAppProxy", "/per-app-proxy", "PerAppProxyPage", slide);
    table.child("settings", "inboundOptions", "/inbound-options", "InboundOptionsPage", slide);
    table.child("settings", "tlsTricks", "/tls-tricks", "TlsTricksPage", slide);
    table.child("settings", "warpOptions", "/warp-options", "WarpOptionsPage", slide);
    // The names logs and about stay the same, but their locations differ: "/settings/logs" on
    // mobile, "/logs" as a branch root otherwise.
    if (isMobile) {
        table.child("settings", "logs", "/logs", "LogsPage", slide);
        table.child("settings", "about", "/about", "AboutPage", slide);
    } else {
        table.root(table.branch(QStringLiteral("logs")), "logs", "/logs", "LogsPage");
        table.root(table.branch(QStringLiteral("about")), "about", "/about", "AboutPage");
    }
    // Keeps the default branch of -1 and an empty parent, so its match is a chain of one.
    RouteDef login;
    login.name = QStringLiteral("login");
    login.path = QStringLiteral("/login");
    login.fullPath = login.path;
    login.page = QStringLiteral("LoginPage");
    config.routes.push_back(login);
    return config;
}

QString RoutingConfig::toString() const {
    if (loading) {
        return QStringLiteral("RoutingConfig{loading}");
    }
    return QStringLiteral("RoutingConfig{branches: [%1]}").arg(branches.join(QStringLiteral(", ")));
}

// The result points into `routes`, so it is valid only until that vector changes.
const RouteDef* RoutingConfig::findByName(const QString& name) const {
    if (name.isEmpty()) {
        return nullptr;
    }
    for (const auto& route : routes) {
        if (route.name == name) {
            return &route;
        }
    }
    return nullptr;
}

std::optional<QString> RoutingConfig::namedLocation(const QString& name,
                                                    const QMap<QString, QString>& params) const {
    const RouteDef* route = findByName(name);
    if (!route) {
        return std::nullopt;
    }
    QStringList segments = route->fullPath.split('/', Qt::SkipEmptyParts);
    for (auto& segment : segments) {
        if (segment.startsWith(':')) {
            const auto value = params.value(segment.mid(1));
            // A missing parameter and an empty one look the same here, and both give none.
            if (value.isEmpty()) {
                return std::nullopt;
            }
            // Encoding keeps a "?" or "#" in the value from starting a query or fragment; "a b"
            // becomes "a%20b".
            segment = QString::fromUtf8(QUrl::toPercentEncoding(value));
        }
    }
    return QStringLiteral("/") + segments.join('/');
}

std::optional<RouteMatch> RoutingConfig::match(const QString& location) const {
    const QUrl url(location);
    if (!url.isValid() || !url.scheme().isEmpty() || !url.host().isEmpty()) {
        return std::nullopt;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    const QStringList segments = path.split('/', Qt::SkipEmptyParts);
    for (const auto& route : routes) {
        RouteMatch found;
        if (!segmentsMatch(route.fullPath.split('/', Qt::SkipEmptyParts), segments, found.params)) {
            continue;
        }
        found.path = path;
        found.query = url.query(QUrl::FullyEncoded);
        const RouteDef* current = &route;
        while (current) {
            // Inserting at the front puts the topmost parent first and the matched route last,
            // where leaf() looks: settings, routeOptions, perAppProxy.
            found.chain.insert(found.chain.begin(), *current);
            current = current->parent.isEmpty() ? nullptr : findByName(current->parent);
        }
        return found;
    }
    return std::nullopt;
}

}  // namespace velqor
