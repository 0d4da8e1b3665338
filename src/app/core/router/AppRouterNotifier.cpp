/*
 * Turns a location into what the window shows: navigate() runs the redirect until it settles, and
 * resolve() matches the result and sets the loading, error, root or shell state. For the shell,
 * showStack() compares the new stack with the branch's old one and emits the smallest fitting
 * signal. Named, pushed and popped navigation end in the same state, with location_ following the
 * page on top. The stacks must have one slot per configured branch before anything is resolved,
 * which build() and setConfig() see to.
 */
#include "core/router/AppRouterNotifier.h"

#include <QPointer>
#include <QUrl>
#include <chrono>

#include "core/logger/Logger.h"
#include "core/router/AddProfileSheetOpener.h"
#include "core/router/AppRedirect.h"
#include "core/router/RouterInputs.h"
#include "core/router/RoutingConfigProvider.h"
#include "core/state/ProviderContainer.h"

namespace velqor {

namespace {

Logger& log() {
    return Logger::named(QStringLiteral("AppRouter"));
}

// Route parameters are plain strings, so each value is converted with toString(): a number 7
// passed from QML becomes "7".
QMap<QString, QString> toParams(const QVariantMap& params) {
    QMap<QString, QString> result;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        result.insert(it.key(), it.value().toString());
    }
    return result;
}

// The route's own location, its parameters filled in.
QString locationOf(const RouteDef& route, const QMap<QString, QString>& params) {
    QStringList segments = route.fullPath.split('/', Qt::SkipEmptyParts);
    for (auto& segment : segments) {
        if (segment.startsWith(':')) {
            // Encoding keeps a value within one segment: "a/b" becomes "a%2Fb" and does not add a
            // path level. A parameter without a value leaves its segment empty.
            segment = QString::fromUtf8(QUrl::toPercentEncoding(params.value(segment.mid(1))));
        }
    }
    return QStringLiteral("/") + segments.join('/');
}

// The first `count` entries must exist in both stacks, as nothing is bounds-checked here. Keys are
// not compared.
bool sameLocations(const std::vector<PageEntry>& a, const std::vector<PageEntry>& b,
                   std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i].location != b[i].location) {
            return false;
        }
    }
    return true;
}

}  // namespace

int AppRouterNotifier::build() {
    Ref ref = this->ref();
    config_ = ref.read(routingConfigNotifierProvider);
    // One empty stack per branch has to exist before the navigate() below, since showStack()
    // indexes stacks_ directly.
    stacks_.assign(config_.branches.size(), {});
    ref.listen(routingConfigNotifierProvider,
               [this](const std::optional<RoutingConfig>&, const RoutingConfig& next) {
                   setConfig(next);
               });
    ref.listen(routerSignInStatusProvider,
               [this](const std::optional<SignInStatus>&, const SignInStatus&) { refresh(); });
    ref.listen(routerRefreshPreferencesProvider,
               [this](const std::optional<std::pair<bool, int>>&, const std::pair<bool, int>&) {
                   refresh();
               });
    ref.listen(deepLinksProvider,
               [this](const std::optional<AsyncValue<QString>>&, const AsyncValue<QString>& next) {
                   // Loading and error states of the deep link source, and data without a value,
                   // leave the pending link as it is.
                   if (next.isData() && next.value()) {
                       receiveAppLink(*next.value());
                   }
               });
    navigate(location_);
    return revision_;
}

QVariantMap AppRouterNotifier::rootPage() const {
    return rootStack_.empty() ? QVariantMap{} : rootStack_.back().toVariant();
}

const std::vector<PageEntry>& AppRouterNotifier::stackOf(int branch) const {
    // The result is a reference, so a branch out of range needs an empty stack that outlives the
    // call.
    static const std::vector<PageEntry> none;
    if (branch < 0 || branch >= static_cast<int>(stacks_.size())) {
        return none;
    }
    return stacks_[branch];
}

QVariantList AppRouterNotifier::branchStack(int branch) const {
    QVariantList pages;
    for (const auto& entry : stackOf(branch)) {
        pages << entry.toVariant();
    }
    return pages;
}

QString AppRouterNotifier::namedLocation(const QString& name) const {
    return config_.namedLocation(name).value_or(QString());
}

void AppRouterNotifier::go(const QString& location) {
    navigate(location);
}

void AppRouterNotifier::goNamed(const QString& name, const QVariantMap& params) {
    const auto location = config_.namedLocation(name, toParams(params));
    if (!location) {
        // An unknown name leaves the current location and stacks untouched.
        log().warning(QStringLiteral("no route named [%1]").arg(name));
        return;
    }
    navigate(*location);
}

void AppRouterNotifier::pushNamed(const QString& name, const QVariantMap& params) {
    const auto location = config_.namedLocation(name, toParams(params));
    if (!location) {
        log().warning(QStringLiteral("no route named [%1]").arg(name));
        return;
    }
    const auto match = config_.match(*location);
    // Stacking works only inside the branch on display. A route of another branch or of the root
    // navigator, or any call while the configuration is loading, takes the full path through
    // navigate().
    if (topLevel_ != QStringLiteral("shell") || !match || match->branch() != currentBranch_ ||
        config_.loading) {
        navigate(*location);
        return;
    }
    // Work on a copy: showStack() needs the old stack still in place to see that exactly one page
    // was added.
    auto stack = stacks_[currentBranch_];
    stack.push_back(makeEntry(match->leaf(), match->params));
    location_ = stack.back().location;
    showStack(currentBranch_, std::move(stack));
    changed();
}

bool AppRouterNotifier::canPop() const {
    return topLevel_ == QStringLiteral("shell") && stackOf(currentBranch_).size() > 1;
}

void AppRouterNotifier::pop() {
    if (topLevel_ != QStringLiteral("shell")) {
        return;
    }
    auto stack = stacks_[currentBranch_];
    if (stack.size() > 1) {
        stack.pop_back();
        location_ = stack.back().location;
        showStack(currentBranch_, std::move(stack));
        changed();
        return;
    }
    // The last page of a branch is never removed. It either leads home, when its route refuses the
    // pop, or the call does nothing.
    if (!stack.empty() && stack.back().route.refusesPop) {
        goNamed(QStringLiteral("home"));
    }
}

bool AppRouterNotifier::hasWayBack() const {
    if (topLevel_ != QStringLiteral("shell")) {
        return false;
    }
    if (canPop()) {
        return true;
    }
    // With one page on the stack, the settings root still has a way back, while the home root has
    // none.
    return currentBranch_ >= 0 && currentBranch_ < config_.branches.size() &&
           config_.branches[currentBranch_] != QStringLiteral("home");
}

void AppRouterNotifier::back() {
    if (!hasWayBack()) {
        return;
    }
    const QString shown = shownKey();
    for (const auto& [id, guard] : leaveGuards_) {
        if (guard.key == shown) {
            // A copy: the guard may end its own subscription.
            const auto keep = guard.keep;
            if (keep && keep()) {
                return;
            }
            // Stop here even when the guard lets the user go: its callback may have erased its own
            // map entry, which would leave the loop's iterator invalid. It also means that only
            // the first guard registered for the key is asked.
            break;
        }
    }
    if (canPop()) {
        pop();
    } else {
        goNamed(QStringLiteral("home"));
    }
}

Subscription AppRouterNotifier::guardLeaving(const QString& key, std::function<bool()> keep) {
    // Ids only grow, so several guards can share a key and each subscription removes exactly its
    // own.
    const int id = nextGuard_++;
    leaveGuards_[id] = LeaveGuard{key, std::move(keep)};
    // The subscription may outlive the router, hence the QPointer check before the map is touched.
    return Subscription([self = QPointer<AppRouterNotifier>(this), id] {
        if (self) {
            self->leaveGuards_.erase(id);
        }
    });
}

QString AppRouterNotifier::shownKey() const {
    if (topLevel_ == QStringLiteral("shell") && currentBranch_ >= 0 &&
        currentBranch_ < static_cast<int>(stacks_.size()) && !stacks_[currentBranch_].empty()) {
        return stacks_[currentBranch_].back().key;
    }
    if (topLevel_ == QStringLiteral("root") && !rootStack_.empty()) {
        return rootStack_.back().key;
    }
    return {};
}

void AppRouterNotifier::receiveAppLink(const QString& link) {
    if (link.isEmpty()) {
        return;
    }
    pendingAppLink_ = link;
    refresh();
}

void AppRouterNotifier::refresh() {
    navigate(location_);
}

void AppRouterNotifier::setConfig(RoutingConfig config) {
    // An equal configuration must not get past this point, or every branch would lose its pages
    // for nothing.
    if (config == config_) {
        return;
    }
    config_ = std::move(config);
    ++configRevision_;
    stacks_.assign(config_.branches.size(), {});
    currentBranch_ = 0;
    // Announced before navigating, so that the view knows the new branches by the time stack
    // signals name them by index.
    emit configChanged();
    navigate(location_);
}

void AppRouterNotifier::navigate(QString location) {
    // While the configuration is loading no redirect runs and the location is kept as given;
    // setConfig() navigates to it again later.
    if (!config_.loading) {
        const auto status = ref().read(routerSignInStatusProvider);
        int redirects = 0;
        while (true) {
            const auto decision = AppRedirect::redirect(status, location, pendingAppLink_);
            if (decision.sheetLink) {
                openAddProfileSheet(*decision.sheetLink);
            }
            // Settled when the redirect has no other place to go, or names the location already
            // held.
            if (!decision.location || *decision.location == location) {
                break;
            }
            // With a redirectLimit of 5, five redirects are followed and the sixth gives up with
            // an empty location. This ends a cycle such as A to B to A.
            if (++redirects > config_.redirectLimit) {
                log().warning(QStringLiteral("too many redirects from [%1]").arg(location));
                location = QString();
                break;
            }
            location = *decision.location;
        }
    }
    resolve(location);
}

void AppRouterNotifier::resolve(const QString& location) {
    location_ = location;
    const auto match = config_.match(location);
    if (config_.loading) {
        topLevel_ = QStringLiteral("loading");
        rootStack_.clear();
        changed();
        return;
    }
    if (!match) {
        topLevel_ = QStringLiteral("error");
        rootStack_.clear();
        changed();
        // Remembered so that the delayed step home is dropped when another configuration, or a
        // navigation away from the error page, comes first.
        const int revision = configRevision_;
        afterFrame([this, revision] {
            if (revision == configRevision_ && topLevel_ == QStringLiteral("error") &&
                config_.findByName(QStringLiteral("home"))) {
                goNamed(QStringLiteral("home"));
            }
        });
        return;
    }
    if (match->branch() < 0) {
        topLevel_ = QStringLiteral("root");
        rootStack_ = {makeEntry(match->leaf(), match->params)};
        changed();
        return;
    }
    std::vector<PageEntry> stack;
    const auto& current = stackOf(match->branch());
    for (std::size_t i = 0; i < match->chain.size(); ++i) {
        const auto& route = match->chain[i];
        const QString own = locationOf(route, match->params);
        // A page at the same depth with the same location keeps its entry, and with it its key.
        // Going from /a to /a/b reuses the entry for /a and makes one for /a/b, which showStack()
        // then reports as a push.
        if (i < current.size() && current[i].location == own) {
            stack.push_back(current[i]);
        } else {
            stack.push_back(makeEntry(route, match->params));
        }
    }
    topLevel_ = QStringLiteral("shell");
    rootStack_.clear();
    currentBranch_ = match->branch();
    showStack(currentBranch_, std::move(stack));
    changed();
}

// Sizes decide the candidate case and locations confirm it: from [/a] to [/a, /a/b] is a push, the
// reverse is a pop, and from [/a] to [/c] is a reset. Jumps of two or more pages are resets as
// well.
void AppRouterNotifier::showStack(int branch, std::vector<PageEntry> stack) {
    auto& current = stacks_[branch];
    const auto before = current.size();
    const auto after = stack.size();
    const bool pushed = after == before + 1 && sameLocations(current, stack, before);
    // The size check makes emptying a one-page stack a reset rather than a pop.
    const bool popped = after + 1 == before && after > 0 && sameLocations(current, stack, after);
    const bool same = after == before && sameLocations(current, stack, after);
    // Stored before any signal, so that a handler calling branchStack() reads the new pages.
    current = std::move(stack);
    if (same) {
        return;
    }
    if (pushed) {
        emit pagePushed(branch, current.back().toVariant());
    } else if (popped) {
        emit pagePopped(branch);
    } else {
        emit branchReset(branch);
    }
}

PageEntry AppRouterNotifier::makeEntry(const RouteDef& route,
                                       const QMap<QString, QString>& params) {
    // Only parameters named in this route's own path are kept: for "/a/:x" and the values x=1, y=2
    // the entry holds x alone. A parent page therefore does not carry its child's parameters.
    QMap<QString, QString> own;
    for (const auto& segment : route.fullPath.split('/', Qt::SkipEmptyParts)) {
        if (segment.startsWith(':')) {
            own.insert(segment.mid(1), params.value(segment.mid(1)));
        }
    }
    return PageEntry{.key = QStringLiteral("page-%1").arg(++nextKey_),
                     .route = route,
                     .params = own,
                     .location = locationOf(route, own)};
}

// A delay of zero hands the callback to the scheduler, so it runs after the navigation in progress
// rather than in the middle of it.
void AppRouterNotifier::afterFrame(std::function<void()> callback) {
    auto& scheduler = ref().container().scheduler();
    afterFrame_.push_back(scheduler.schedule(std::chrono::milliseconds(0), std::move(callback)));
}

void AppRouterNotifier::openAddProfileSheet(const QString& link) {
    emit addProfileSheetRequested(link);
    // The delayed call needs only the container and its own copy of the link, not this router.
    // navigate() resolves the location in the meantime, so the sheet opens over the page arrived
    // at.
    ProviderContainer* container = &ref().container();
    afterFrame([container, link] { container->read(addProfileSheetOpenerProvider)(link); });
}

void AppRouterNotifier::changed() {
    // Called once the fields are updated, because QML reads them again on the state change. The
    // growing number makes each state differ from the one before.
    setState(++revision_);
}

}  // namespace velqor
