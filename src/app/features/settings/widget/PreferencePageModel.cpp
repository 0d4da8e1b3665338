/*
 * Owns the rows of a settings page and the listeners that feed them, and replaces both whenever
 * the translations arrive or change. Derived pages fill the list in buildTiles through add, keep
 * and the helpers.
 */
#include "features/settings/widget/PreferencePageModel.h"

#include "core/async/FireAndForget.h"
#include "features/settings/widget/ActionTile.h"

namespace velqor {

namespace {

QCoro::Task<void> writeBool(QPointer<ProviderContainer> container,
                            const PreferenceHolder<bool>* holder, bool value) {
    if (container) {
        co_await container->notifier(*holder).update(value);
    }
}

}  // namespace

PreferencePageModel::PreferencePageModel(QObject* parent)
    : PageModel(QStringLiteral("PreferencePage"), parent) {}

// Ends the listeners first, while the rows they point at still exist.
PreferencePageModel::~PreferencePageModel() {
    subscriptions_.clear();
}

void PreferencePageModel::onAttach(ProviderContainer&) {
    followTranslations(
        [this](std::shared_ptr<const Translations> translations) { rebuild(translations); });
}

void PreferencePageModel::rebuild(const std::shared_ptr<const Translations>& translations) {
    // The order matters: listeners hold plain tile pointers and go first, and the old rows are
    // kept aside until tilesChanged has announced the new list. deleteLater then leaves them alive
    // until control returns to the event loop. Without a container the page ends up empty.
    subscriptions_.clear();
    const auto old = tiles_;
    tiles_.clear();
    if (auto* container = this->container()) {
        buildTiles(*container, translations);
    }
    emit tilesChanged();
    for (auto* tile : old) {
        tile->deleteLater();
    }
}

QList<QObject*> PreferencePageModel::tiles() const {
    QList<QObject*> list;
    for (auto* tile : tiles_) {
        list << tile;
    }
    return list;
}

PreferenceTile* PreferencePageModel::tile(const QString& title) const {
    // With duplicate titles the earliest row wins.
    for (auto* tile : tiles_) {
        if (tile->title() == title) {
            return tile;
        }
    }
    return nullptr;
}

void PreferencePageModel::back() {
    goBack(fallbackRoute());
}

QString PreferencePageModel::fallbackRoute() const {
    return QStringLiteral("settings");
}

void PreferencePageModel::keep(Subscription subscription) {
    subscriptions_.push_back(std::move(subscription));
}

PreferenceTile* PreferencePageModel::addSwitch(ProviderContainer& container,
                                               const PreferenceHolder<bool>& holder, QString title,
                                               QString icon, bool inverse) {
    QPointer<ProviderContainer> target(&container);
    // The lambda keeps the holder's address, so the holder must outlive the row.
    const auto* preference = &holder;
    auto* tile = add(ActionTile::makeSwitch(
        std::move(title), std::move(icon),
        [target, preference, inverse](bool on) {
            return writeBool(target, preference, inverse ? !on : on);
        },
        this));
    // The same inversion applies in both directions: with inverse, a stored false shows as on, and
    // switching off writes true.
    keep(container.listen(
        holder,
        [tile, inverse](const auto&, const bool& value) {
            tile->setChecked(inverse ? !value : value);
        },
        true));
    return tile;
}

void PreferencePageModel::enableWhile(ProviderContainer& container,
                                      const PreferenceHolder<bool>& master, PreferenceTile* tile) {
    keep(container.listen(
        master, [tile](const auto&, const bool& on) { tile->setEnabled(on); }, true));
}

}  // namespace velqor
