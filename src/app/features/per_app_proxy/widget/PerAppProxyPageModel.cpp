/*
 * Caches values from the provider container and serves them to QML through getters and change
 * signals. onAttach sets up the subscriptions, and a mode change makes followMember swap the
 * subscription to that mode's list. Its deliveries, like the query and the system-apps switch,
 * lead to recompute, which rebuilds the listed rows. Actions take the reverse path: they look up
 * the current list's notifier, start its task detached and leave the cached state alone, which
 * changes only when the container reports back.
 */
#include "features/per_app_proxy/widget/PerAppProxyPageModel.h"

#include <QVariantMap>

#include "core/async/FireAndForget.h"
#include "core/error/AnyErrorException.h"
#include "core/localization/Translations.h"
#include "core/state/ProviderContainer.h"
#include "features/per_app_proxy/data/PerAppProxyPreferences.h"
#include "features/per_app_proxy/model/PerAppProxyModes.h"
#include "features/per_app_proxy/model/PkgFlag.h"
#include "features/per_app_proxy/notifier/AppProxyLoading.h"
#include "features/per_app_proxy/notifier/PerAppProxyProvider.h"
#include "features/per_app_proxy/widget/AutoAppsSelectionSheetHook.h"
#include "features/per_app_proxy/widget/PerAppProxyAppList.h"
#include "features/settings/data/ConfigOptions.h"

namespace velqor {

namespace {

// Rethrows a list operation's error, so that it reaches the application's
// handler of uncaught errors like any error no one catches.
QCoro::Task<void> requireDone(QCoro::Task<tl::expected<void, AnyError>> task) {
    const auto done = co_await task;
    if (!done) {
        throw AnyErrorException(done.error());
    }
}

// Drops the bool so that the import and export tasks fit where a task without a result is
// expected; an exception from the task still passes through.
QCoro::Task<void> ignoreResult(QCoro::Task<bool> task) {
    co_await task;
}

}  // namespace

PerAppProxyPageModel::PerAppProxyPageModel(QObject* parent)
    : PageModel(QStringLiteral("PerAppProxyPage"), parent),
      translations_(std::make_shared<Translations>()) {
    // Two lookups, made once: all applications and those without system ones.
    lookup_ = getApps();
    // Both optionals now hold a value, even though the lists are empty, so the lookups count as
    // finished rather than pending.
    lookupWithoutSystem_ = getApps();
}

PerAppProxyPageModel::~PerAppProxyPageModel() = default;

QList<AppPackageInfo> PerAppProxyPageModel::getApps() {
    return {};
}

void PerAppProxyPageModel::onAttach(ProviderContainer&) {
    // The titles and messages are built from translations_ on each read, so a new language only
    // needs modeChanged to make QML read them again.
    followTranslations([this](std::shared_ptr<const Translations> translations) {
        translations_ = std::move(translations);
        emit modeChanged();
    });
    follow(ConfigOptions::region, [this](const auto&, const Region& next) {
        region_ = next;
        emit floatingButtonChanged();
    });
    follow(PerAppProxyPreferences::autoAppsSelectionRegion,
           [this](const auto&, const std::optional<Region>& next) {
               autoSelectionRegion_ = next;
               emit floatingButtonChanged();
           });
    follow(appProxyLoadingProvider, [this](const auto&, const bool& next) {
        if (busy_ != next) {
            busy_ = next;
            emit busyChanged();
        }
    });
    follow(PerAppProxyPreferences::perAppProxyMode,
           [this](const auto&, const PerAppProxyMode& next) {
               // Compared before mode_ is overwritten. The isActive test covers the first
               // delivery: a stored mode of off equals the initial mode_, yet there is no
               // subscription to the list until followMember has run.
               const bool changed = next != mode_ || !memberSubscription_.isActive();
               mode_ = next;
               emit modeChanged();
               if (changed) {
                   followMember();
               }
           });
}

void PerAppProxyPageModel::followMember() {
    memberSubscription_.cancel();
    // Reset along with the old subscription, so that the first data of the new list counts as a
    // change and triggers recompute.
    memberIsData_ = false;
    memberSubscription_ = container()->listen(
        perAppProxyProvider(listModeOf(mode_)),
        [this](const std::optional<AsyncValue<AppProxyPkgs>>& previous,
               const AsyncValue<AppProxyPkgs>& next) {
            // Without a value in next the map becomes empty, and tickState then answers 0 for
            // every package.
            pkgs_ = next.value().value_or(AppProxyPkgs());
            ++pkgsRevision_;
            emit pkgsChanged();
            bool again = false;
            // A changed tick alone updates pkgs_ and the revision but leaves the rows in place;
            // they are computed again only when data appears or goes away, or when resorts asks
            // for it.
            if (next.isData() != memberIsData_) {
                memberIsData_ = next.isData();
                again = true;
            }
            if (previous && PerAppProxyAppList::resorts(*previous, next)) {
                resortToggle_ = !resortToggle_;
                again = true;
            }
            if (again) {
                recompute();
            }
        },
        true);
    // Replaces the rows of the previous mode even if the new list has delivered nothing that asked
    // for it.
    recompute();
}

void PerAppProxyPageModel::recompute() {
    const auto& lookup = hideSystemApps_ ? lookupWithoutSystem_ : lookup_;
    list_ = PerAppProxyAppList::compute(memberIsData_, lookup, pkgs_, query_);
    emit listChanged();
    // A rebuilt list starts without the scroll-to-top button; the next call of scrolled decides
    // again.
    setShowScrollToTop(false);
}

// Null until a container is attached, so each action checks the result. The notifier is looked up
// on every call because it depends on mode_.
PerAppProxy* PerAppProxyPageModel::member() const {
    if (!container()) {
        return nullptr;
    }
    return &container()->notifier(perAppProxyProvider(listModeOf(mode_)));
}

QString PerAppProxyPageModel::modeTitle() const {
    const auto list = listModeOf(mode_);
    return list ? presentAppProxyMode(*list, *translations_) : QString();
}

QString PerAppProxyPageModel::modeMessage() const {
    return presentPerAppProxyMode(mode_, *translations_);
}

QStringList PerAppProxyPageModel::modeMessages() const {
    return {presentPerAppProxyMode(PerAppProxyMode::off, *translations_),
            presentPerAppProxyMode(PerAppProxyMode::include, *translations_),
            presentPerAppProxyMode(PerAppProxyMode::exclude, *translations_)};
}

QVariantList PerAppProxyPageModel::apps() const {
    QVariantList out;
    if (!list_) {
        return out;
    }
    for (const auto& app : *list_) {
        QVariantMap row;
        row.insert(QStringLiteral("packageName"), app.packageName);
        row.insert(QStringLiteral("name"), app.name);
        // An empty icon gives an empty string instead of a data URL with no content.
        row.insert(QStringLiteral("icon"), app.icon.isEmpty()
                                               ? QString()
                                               : QStringLiteral("data:image/png;base64,") +
                                                     QString::fromLatin1(app.icon.toBase64()));
        out << row;
    }
    return out;
}

void PerAppProxyPageModel::setHideSystemApps(bool on) {
    if (on == hideSystemApps_) {
        return;
    }
    hideSystemApps_ = on;
    emit hideSystemAppsChanged();
    recompute();
}

void PerAppProxyPageModel::setSearching(bool on) {
    if (on == searching_) {
        return;
    }
    searching_ = on;
    emit searchingChanged();
}

void PerAppProxyPageModel::setQuery(const QString& query) {
    if (query == query_) {
        return;
    }
    query_ = query;
    emit queryChanged();
    recompute();
}

void PerAppProxyPageModel::closeSearch() {
    // Emptying the query is what restores the full list; the searching flag does not affect the
    // rows.
    setQuery(QString());
    setSearching(false);
}

int PerAppProxyPageModel::floatingButton() const {
    return static_cast<int>(PerAppProxyAppList::floatingButton(showScrollToTop_, region_));
}

void PerAppProxyPageModel::setShowScrollToTop(bool on) {
    if (on == showScrollToTop_) {
        return;
    }
    showScrollToTop_ = on;
    emit floatingButtonChanged();
}

void PerAppProxyPageModel::scrolled(double offset) {
    setShowScrollToTop(PerAppProxyAppList::showsScrollToTop(offset));
}

int PerAppProxyPageModel::tickState(const QString& packageName) const {
    const auto found = pkgs_.constFind(packageName);
    if (found == pkgs_.constEnd()) {
        return 0;
    }
    const auto tick = checkboxValue(*found);
    // checkboxValue has three outcomes: no value gives 2, true gives 1 and false gives 0, the same
    // as a package missing from the map.
    return !tick ? 2 : (*tick ? 1 : 0);
}

bool PerAppProxyPageModel::forceDeselected(const QString& packageName) const {
    const auto found = pkgs_.constFind(packageName);
    return found != pkgs_.constEnd() && pkgFlagHas(PkgFlag::forceDeselection, *found);
}

void PerAppProxyPageModel::selectMode(int mode) {
    // Checked before the cast, since QML can pass any int: 2 becomes exclude, while -1 or 3 is
    // ignored.
    if (mode < 0 || mode > 2) {
        return;
    }
    fireAndForget(selectModeAsync(static_cast<PerAppProxyMode>(mode)), "per-app proxy mode");
}

QCoro::Task<void> PerAppProxyPageModel::selectModeAsync(PerAppProxyMode next) {
    // The page can be destroyed while the task is suspended, so after the first co_await only
    // these guarded pointers are used, not members.
    QPointer<PerAppProxyPageModel> self(this);
    QPointer<ProviderContainer> container = this->container();
    if (!container) {
        co_return;
    }
    // The list being left loses its automatic selections before the mode moves on; mode_ still
    // names the old list here. If clearing fails, requireDone throws and the stored mode stays as
    // it was. Going from include to off with a region stored clears the include list, emits
    // leaveRequested, then stores off.
    if (listModeOf(mode_) && container->read(PerAppProxyPreferences::autoAppsSelectionRegion)) {
        auto& current = container->notifier(perAppProxyProvider(listModeOf(mode_)));
        auto clearing = requireDone(current.clearAutoSelected());
        co_await clearing;
    }
    if (next == PerAppProxyMode::off && self) {
        emit self->leaveRequested();
    }
    // Does not depend on self: the mode is stored even if leaveRequested has led to the page being
    // destroyed.
    if (container) {
        co_await container->notifier(PerAppProxyPreferences::perAppProxyMode).update(next);
    }
}

void PerAppProxyPageModel::toggle(const QString& packageName) {
    if (auto* list = member()) {
        fireAndForget(requireDone(list->updatePkg(packageName)), "per-app proxy toggle");
    }
}

void PerAppProxyPageModel::importClipboard() {
    if (auto* list = member()) {
        fireAndForget(ignoreResult(list->importClipboard()), "per-app proxy import");
    }
}

void PerAppProxyPageModel::importFile() {
    if (auto* list = member()) {
        fireAndForget(ignoreResult(list->importFile()), "per-app proxy import");
    }
}

void PerAppProxyPageModel::exportClipboard() {
    if (auto* list = member()) {
        fireAndForget(ignoreResult(list->exportClipboard()), "per-app proxy export");
    }
}

void PerAppProxyPageModel::exportFile() {
    if (auto* list = member()) {
        fireAndForget(ignoreResult(list->exportFile()), "per-app proxy export");
    }
}

void PerAppProxyPageModel::clearAll() {
    if (auto* list = member()) {
        fireAndForget(requireDone(list->clearAll()), "per-app proxy clear all");
    }
}

void PerAppProxyPageModel::openAutoSelection() {
    // The sheet works on a list: with per-app proxy off there is none to open.
    const auto list = listModeOf(mode_);
    if (!container() || !list) {
        return;
    }
    // The provider's value is itself a callable; calling it with the list's mode yields the task
    // that is run detached.
    const auto show = container()->read(showAutoAppsSelectionProvider);
    fireAndForget(show(*list), "auto selection sheet");
}

}  // namespace velqor
