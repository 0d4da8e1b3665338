#include "features/settings/widget/SettingsPageModel.h"

#include <QVariantMap>

#include "core/async/FireAndForget.h"
#include "core/async/TimerScheduler.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/router/AppRouterProvider.h"
#include "core/router/RoutingConfig.h"
#include "core/state/ProviderContainer.h"
#include "features/settings/notifier/ConfigOptionNotifierProvider.h"

namespace velqor {

SettingsPageModel::SettingsPageModel(QObject* parent) : QObject(parent) {}

SettingsPageModel::~SettingsPageModel() = default;

void SettingsPageModel::componentComplete() {
    if (auto* container = ProviderContainer::of(this)) {
        attach(*container);
    }
}

void SettingsPageModel::attach(ProviderContainer& container) {
    container_ = &container;
    translations_ = container.listen(
        translationsProvider,
        [this](const auto&, const AsyncValue<std::shared_ptr<const Translations>>& next) {
            if (!next.hasValue() || !*next.value() || !container_) {
                return;
            }
            const Translations& t = **next.value();
            auto& router = container_->notifier(appRouterProvider);
            const auto section = [&](const QString& title, const QString& icon,
                                     const QString& route) {
                // Before the router has its table, the settings routes are
                // still where every table puts them.
                QString location = router.namedLocation(route);
                if (location.isEmpty()) {
                    location =
                        RoutingConfig::build(false, true).namedLocation(route).value_or(QString());
                }
                return QVariantMap{{QStringLiteral("title"), title},
                                   {QStringLiteral("icon"), icon},
                                   {QStringLiteral("location"), location}};
            };
            sections_ = {
                section(t.pages().settings().general().title(), QStringLiteral("layers"),
                        QStringLiteral("general")),
                section(t.pages().settings().routing().title(), QStringLiteral("route"),
                        QStringLiteral("routeOptions")),
                section(QStringLiteral("VPN / Proxy"), QStringLiteral("vpn_lock"),
                        QStringLiteral("inboundOptions")),
            };
            emit sectionsChanged();
        },
        true);
}

QVariantList SettingsPageModel::sections() const {
    return sections_;
}

void SettingsPageModel::open(int index) {
    if (!container_ || index < 0 || index >= sections_.size()) {
        return;
    }
    const QString location =
        sections_.at(index).toMap().value(QStringLiteral("location")).toString();
    container_->notifier(appRouterProvider).go(location);
}

void SettingsPageModel::back() {
    if (!container_) {
        return;
    }
    auto& router = container_->notifier(appRouterProvider);
    if (router.canPop()) {
        router.pop();
    } else {
        router.goNamed(QStringLiteral("home"));
    }
}

void SettingsPageModel::reset() {
    fireAndForget(resetAsync(), "settings reset");
}

QCoro::Task<void> SettingsPageModel::resetAsync() {
    QPointer<SettingsPageModel> self(this);
    QPointer<ProviderContainer> container = container_;
    if (!container) {
        co_return;
    }
    co_await container->notifier(configOptionNotifierProvider).resetOption();
    if (!self) {
        co_return;
    }
    self->showMessage(QStringLiteral("Settings reset to defaults"));
}

void SettingsPageModel::showMessage(const QString& text) {
    hideMessage();
    messageText_ = text;
    messageVisible_ = true;
    ++messagesShown_;
    emit messageChanged();
    TimerScheduler& timers = container_ ? container_->scheduler() : TimerScheduler::system();
    hideTimer_ = timers.schedule(kMessageDuration, [this] { hideMessage(); });
}

void SettingsPageModel::hideMessage() {
    hideTimer_ = {};
    if (messageVisible_) {
        messageVisible_ = false;
        emit messageChanged();
    }
}

}  // namespace velqor
