/*
 * Supplies the settings page with its section entries, carries out navigation and the reset, and
 * runs the timed message bar. Attaching the page subscribes it to the translations, and the
 * callback rebuilds the section list from them; open() later takes its target from that same list.
 * A reset waits for the notifier and then shows the message, whose visibility is ended by a timer
 * or by hideMessage().
 */
#include "features/settings/widget/SettingsPageModel.h"

#include <QVariantMap>

#include "core/async/FireAndForget.h"
#include "core/async/TimerScheduler.h"
#include "core/localization/Translations.h"
#include "core/router/AppRouterProvider.h"
#include "core/router/RoutingConfig.h"
#include "core/state/ProviderContainer.h"
#include "features/settings/notifier/ConfigOptionNotifierProvider.h"

namespace velqor {

SettingsPageModel::SettingsPageModel(QObject* parent)
    : PageModel(QStringLiteral("SettingsPage"), parent) {}

SettingsPageModel::~SettingsPageModel() = default;

void SettingsPageModel::onAttach(ProviderContainer&) {
    followTranslations([this](std::shared_ptr<const Translations> translations) {
        if (!container()) {
            return;
        }
        const Translations& t = *translations;
        auto& router = container()->notifier(appRouterProvider);
        const auto section = [&](const QString& title, const QString& icon, const QString& route) {
            // Before the router has its table, the settings routes are
            // still where every table puts them.
            QString location = router.namedLocation(route);
            if (location.isEmpty()) {
                location =
                    RoutingConfig::build(false, true).namedLocation(route).value_or(QString());
            }
            // These keys are a contract: the view reads them by name, and open() looks up
            // "location" here.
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
    });
}

QVariantList SettingsPageModel::sections() const {
    return sections_;
}

void SettingsPageModel::open(int index) {
    // The list stays empty until the translations callback has run, so until then every index is
    // refused; with the three sections in place, 0 to 2 are accepted.
    if (!container() || index < 0 || index >= sections_.size()) {
        return;
    }
    const QString location =
        sections_.at(index).toMap().value(QStringLiteral("location")).toString();
    container()->notifier(appRouterProvider).go(location);
}

void SettingsPageModel::back() {
    goBack(QStringLiteral("home"));
}

void SettingsPageModel::reset() {
    fireAndForget(resetAsync(), "settings reset");
}

QCoro::Task<void> SettingsPageModel::resetAsync() {
    // Both the page and the container can be destroyed while the reset is awaited. The container
    // carries the reset and the page only reports it, so losing the page skips just the message.
    QPointer<SettingsPageModel> self(this);
    QPointer<ProviderContainer> container = this->container();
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
    // Hiding first drops the old timer handle and, if a bar is up, signals it as hidden, so the
    // view sees a change from false to true even when the text is the same. A message at 0 s
    // followed by another at 3 s should therefore stay until 7 s, not vanish at 4 s.
    hideMessage();
    messageText_ = text;
    messageVisible_ = true;
    ++messagesShown_;
    emit messageChanged();
    // Without a container the system scheduler is used, so the bar still gets its timeout.
    TimerScheduler& timers = container() ? container()->scheduler() : TimerScheduler::system();
    hideTimer_ = timers.schedule(kMessageDuration, [this] { hideMessage(); });
}

void SettingsPageModel::hideMessage() {
    hideTimer_ = {};
    // Only the flag is cleared and the text stays, and a call with nothing showing emits no
    // signal.
    if (messageVisible_) {
        messageVisible_ = false;
        emit messageChanged();
    }
}

}  // namespace velqor
