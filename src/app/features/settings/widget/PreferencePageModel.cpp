#include "features/settings/widget/PreferencePageModel.h"

#include "core/async/FireAndForget.h"
#include "core/localization/TranslationsProvider.h"
#include "core/router/AppRouterProvider.h"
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

PreferencePageModel::PreferencePageModel(QObject* parent) : QObject(parent) {}

PreferencePageModel::~PreferencePageModel() {
    subscriptions_.clear();
    translations_ = {};
}

void PreferencePageModel::componentComplete() {
    if (auto* container = ProviderContainer::of(this)) {
        attach(*container);
    }
}

void PreferencePageModel::attach(ProviderContainer& container) {
    container_ = &container;
    translations_ = container.listen(
        translationsProvider,
        [this](const auto&, const AsyncValue<std::shared_ptr<const Translations>>& next) {
            if (next.hasValue() && *next.value()) {
                rebuild(*next.value());
            }
        },
        true);
}

void PreferencePageModel::rebuild(const std::shared_ptr<const Translations>& translations) {
    subscriptions_.clear();
    const auto old = tiles_;
    tiles_.clear();
    if (container_) {
        buildTiles(*container_, translations);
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
    for (auto* tile : tiles_) {
        if (tile->title() == title) {
            return tile;
        }
    }
    return nullptr;
}

void PreferencePageModel::back() {
    if (!container_) {
        return;
    }
    auto& router = container_->notifier(appRouterProvider);
    if (router.canPop()) {
        router.pop();
    } else {
        router.goNamed(fallbackRoute());
    }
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
    const auto* preference = &holder;
    auto* tile = add(ActionTile::makeSwitch(
        std::move(title), std::move(icon),
        [target, preference, inverse](bool on) {
            return writeBool(target, preference, inverse ? !on : on);
        },
        this));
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
