/*
 * Copies app info, the active profile, routing mode, language, notice and router state into
 * members, and signals QML as they change. The getters build their texts on demand from those
 * members, so they return plain defaults before attach. User actions go the other way, through the
 * container to a notifier or a platform service, and do nothing without a container. They leave
 * the members alone: a new routing mode, for instance, shows only when its holder reports it back.
 */
#include "features/home/widget/HomePageModel.h"

#include <QUrl>

#include "core/app_info/AppInfoProvider.h"
#include "core/async/FireAndForget.h"
#include "core/localization/AppLocale.h"
#include "core/logger/Logger.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/account/notifier/NoticeProvider.h"
#include "features/home/model/NoticeBannerStyle.h"
#include "features/home/model/UsageCardText.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "platform/launcher/UrlLauncher.h"
#include "utils/ExternalLink.h"

namespace velqor {

// The default clock gives UTC; attach can replace it, which lets the usage texts be computed for a
// chosen time.
HomePageModel::HomePageModel(QObject* parent)
    : PageModel(QStringLiteral("HomePage"), parent),
      now_([] { return QDateTime::currentDateTimeUtc(); }) {}

HomePageModel::~HomePageModel() = default;

void HomePageModel::attach(ProviderContainer& container, Clock now) {
    // An empty clock keeps the default, so now_ can be called without a check.
    if (now) {
        now_ = std::move(now);
    }
    attach(container);
}

void HomePageModel::onAttach(ProviderContainer&) {
    follow(appInfoProvider, [this](const auto&, const AsyncValue<AppInfoEntity>& next) {
        // Without a value the label is empty. Comparing with the stored text avoids a signal when
        // only the holder's state has moved.
        const QString text = next.value() ? next.value()->presentVersion() : QString();
        if (text != version_) {
            version_ = text;
            emit versionChanged();
        }
    });
    follow(activeProfileProvider,
           [this](const auto&, const AsyncValue<std::optional<ProfileEntity>>& next) {
               // Only while the holder has data and a profile is active.
               std::optional<ProfileEntity> profile;
               // Three things are tested in turn: the holder has data, the value is there, and the
               // optional inside it holds a profile. Loading or an error therefore clears the
               // profile and hides the usage card.
               if (next.isData() && next.value() && *next.value()) {
                   profile = **next.value();
               }
               // Equal profiles are dropped here, as one profileChanged makes QML read the whole
               // usage card again.
               if (profile != profile_) {
                   profile_ = std::move(profile);
                   emit profileChanged();
               }
           });
    follow(ConfigOptions::vpnMode, [this](const auto&, const VpnMode& next) {
        // Maps smart to 1 and any other mode to 0, the numbers selectVpnMode takes back.
        const int mode = next == VpnMode::smart ? 1 : 0;
        if (mode != vpnMode_) {
            vpnMode_ = mode;
            emit vpnModeChanged();
        }
    });
    follow(localePreferencesProvider, [this](const auto&, const AppLocale& next) {
        languageCode_ = next.languageCode();
        // The notice itself is unchanged, but noticeText picks its message by language and has to
        // be read again.
        emit noticeChanged();
    });
    follow(noticeProvider, [this](const auto&, const std::optional<AppNotice>& next) {
        notice_ = next;
        emit noticeChanged();
    });
    // The router's state grows with every change, its configuration's
    // rebuilds included.
    follow(appRouterProvider, [this](const auto&, const int&) {
        // The delivered number only says that something changed, so the route is looked up in the
        // router's current configuration.
        const bool reachable =
            container() && container()
                                   ->notifier(appRouterProvider)
                                   .config()
                                   .findByName(QStringLiteral("profiles")) != nullptr;
        if (reachable != canOpenProfiles_) {
            canOpenProfiles_ = reachable;
            emit canOpenProfilesChanged();
        }
    });
}

QString HomePageModel::profileName() const {
    return profile_ ? profile_->name() : QString();
}

QString HomePageModel::daysLeft() const {
    // A fresh UsageCardText is made for each read, so the days are counted from the clock at that
    // moment and not from when the profile arrived.
    return profile_ ? UsageCardText(*profile_, now_()).daysLeft() : QString();
}

QString HomePageModel::trafficText() const {
    return profile_ ? UsageCardText(*profile_, now_()).trafficText() : QString();
}

bool HomePageModel::showProgress() const {
    // A progress bar makes sense only against a limit, so other kinds of traffic show none.
    return profile_ &&
           UsageCardText(*profile_, now_()).traffic() == UsageCardText::Traffic::limited;
}

double HomePageModel::usedRatio() const {
    return profile_ ? UsageCardText(*profile_, now_()).ratio() : 0;
}

QString HomePageModel::noticeText() const {
    return notice_ ? notice_->messageFor(languageCode_) : QString();
}

QColor HomePageModel::noticeColor() const {
    // Without a notice the style is looked up with an empty severity, so the property still yields
    // a colour.
    return NoticeBannerStyle::of(notice_ ? notice_->severity : QString()).color;
}

QString HomePageModel::noticeIcon() const {
    return NoticeBannerStyle::of(notice_ ? notice_->severity : QString()).icon;
}

QString HomePageModel::noticeUrl() const {
    return notice_ ? notice_->url : QString();
}

void HomePageModel::selectVpnMode(int mode) {
    if (!container()) {
        return;
    }
    // Only 1 selects smart; any other number, such as 0 or 2, writes normal. vpnMode_ is left for
    // the follower to update.
    fireAndForget(container()
                      ->notifier(ConfigOptions::vpnMode)
                      .update(mode == 1 ? VpnMode::smart : VpnMode::normal),
                  "VpnModeToggle.onSelectionChanged");
}

namespace {

// The banner is gone once dismiss starts; a failed write only leaves a line.
QCoro::Task<void> dismissAndLog(QCoro::Task<void> dismissal) {
    try {
        // The task is a by-value parameter, so it lives in this coroutine's frame until the wait
        // ends. Exceptions not derived from std::exception pass on to fireAndForget.
        co_await dismissal;
    } catch (const std::exception& failure) {
        Logger::named(QStringLiteral("NoticeBanner"))
            .warning(QStringLiteral("cannot remember the dismissed notice: %1")
                         .arg(QString::fromUtf8(failure.what())));
    }
}

}  // namespace

void HomePageModel::dismissNotice() {
    if (container()) {
        fireAndForget(dismissAndLog(container()->notifier(noticeProvider).dismiss()),
                      "NoticeBanner.dismiss");
    }
}

void HomePageModel::openNoticeUrl() {
    // QML may call this with no notice, or with one that has no address; both are quietly ignored.
    if (!container() || !notice_ || notice_->url.isEmpty()) {
        return;
    }
    auto* registry = container()->read(platformRegistryProvider);
    // With no registry the launcher is null and is passed on as such. An ExternalLinkException
    // ends as a log line and does not reach QML.
    auto launcher = registry ? registry->service<platform::UrlLauncher>() : nullptr;
    try {
        launchExternalLink(launcher.get(), notice_->url);
    } catch (const ExternalLinkException& failure) {
        Logger::named(QStringLiteral("NoticeBanner"))
            .warning(QStringLiteral("cannot open the notice's page: %1")
                         .arg(QString::fromUtf8(failure.what())));
    }
}

void HomePageModel::openProxies() {
    if (container()) {
        container()->notifier(appRouterProvider).pushNamed(QStringLiteral("proxies"));
    }
}

void HomePageModel::openProfiles() {
    // The flag mirrors the follower's last route lookup, so goNamed is not asked for a page the
    // router lacks.
    if (container() && canOpenProfiles_) {
        container()->notifier(appRouterProvider).goNamed(QStringLiteral("profiles"));
    }
}

}  // namespace velqor
