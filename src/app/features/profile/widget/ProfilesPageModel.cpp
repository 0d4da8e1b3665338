/*
 * Feeds the profiles page from the profile list and carries out the actions of its bar and tile
 * menus. Attaching follows the translations and the list; list states become rows, a spinner flag
 * or an error text, and an empty list navigates home. Menu actions carry a profile id and look the
 * profile up again when they run, then pass the work to notifiers without waiting. Updates are
 * also followed per id so that the tile can show that it is being refreshed.
 */
#include "features/profile/widget/ProfilesPageModel.h"

#include "core/async/FireAndForget.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/ErrorPresenter.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/platform/PlatformClipboard.h"
#include "core/router/AppRouterProvider.h"
#include "core/router/BreakpointProviders.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/BottomSheetsNotifier.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/profile/notifier/ForegroundProfilesUpdateNotifierProvider.h"
#include "features/profile/notifier/ProfilesNotifierProvider.h"
#include "features/profile/notifier/UpdateProfileNotifierProvider.h"
#include "features/profile/widget/ProfileActionsMenu.h"
#include "utils/LinkParser.h"

namespace velqor {

ProfilesPageModel::ProfilesPageModel(QObject* parent)
    : PageModel(QStringLiteral("ProfilesPage"), parent),
      translations_(std::make_shared<Translations>()) {
    // Both are value members as well as children. Members are destroyed before the QObject base
    // and leave the parent's child list as they go, so the parent does not delete them a second
    // time.
    profiles_.setParent(this);
    menu_.setParent(this);
}

ProfilesPageModel::~ProfilesPageModel() = default;

void ProfilesPageModel::onAttach(ProviderContainer&) {
    // Subscriptions from an earlier attachment listen to that container. They must go, since
    // followUpdate() skips an id that already has an entry and would not listen to the new one.
    updates_.clear();
    followTranslations([this](std::shared_ptr<const Translations> translations) {
        translations_ = std::move(translations);
        profiles_.setTranslations(translations_);
    });
    follow(profilesNotifierProvider, [this](const auto&,
                                            const AsyncValue<std::vector<ProfileEntity>>& next) {
        // A value kept during a reload or beside an error still fills the list. The error text, in
        // contrast, stays empty until loading has ended.
        if (next.hasValue()) {
            profiles_.setProfiles(*next.value());
        }
        const bool loading = next.isLoading();
        const QString error = !loading && next.hasError()
                                  ? ErrorPresenter::presentShortError(*translations_, *next.error())
                                  : QString();
        setBody(loading, error);
        // Nothing left to list: the page is left for home.
        if (next.hasValue() && next.value()->empty() && container()) {
            container()->notifier(appRouterProvider).goNamed(QStringLiteral("home"));
        }
    });
}

void ProfilesPageModel::showEmpty() {
    setBody(false, QString());
}

void ProfilesPageModel::setBody(bool loading, const QString& error) {
    // Both properties share one signal, so it is emitted once for a change of either and not at
    // all when the state repeats.
    if (loading != loading_ || error != errorText_) {
        loading_ = loading;
        errorText_ = error;
        emit bodyChanged();
    }
}

// Returns a copy, not the pointer into the list model, so callers can hold the profile while the
// list changes. An unknown id gives nullopt.
std::optional<ProfileEntity> ProfilesPageModel::profileOf(const QString& id) const {
    const auto* profile = profiles_.find(id);
    return profile ? std::optional<ProfileEntity>(*profile) : std::nullopt;
}

void ProfilesPageModel::updateSubscriptions() {
    if (container()) {
        fireAndForget(container()->notifier(foregroundProfilesUpdateNotifierProvider).trigger(),
                      "ProfilesPage.updateSubscriptions");
    }
}

void ProfilesPageModel::sort() {
    if (container()) {
        fireAndForget(container()->notifier(dialogNotifierProvider).showSortProfiles(),
                      "ProfilesPage.sort");
    }
}

void ProfilesPageModel::addProfile() {
    if (container()) {
        fireAndForget(showAddProfileSheet(container(), std::nullopt), "ProfilesPage.addProfile");
    }
}

void ProfilesPageModel::prepareMenu(const QString& id) {
    const auto profile = profileOf(id);
    if (!profile) {
        // The menu model is shared by the tiles, so an unknown id must empty it; otherwise the
        // entries of the tile opened before would remain.
        menu_.setItems({});
        return;
    }
    QPointer<ProfilesPageModel> self(this);
    // Builds a menu callback from a member function. It holds the id and a guarded pointer, so
    // choosing an entry after the page is gone does nothing, and a profile deleted while the menu
    // was open is caught by the action's own lookup.
    auto on = [self, id](void (ProfilesPageModel::*action)(const QString&)) {
        return [self, id, action] {
            if (self) {
                (self->*action)(id);
            }
        };
    };
    menu_.setItems(
        ProfileActionsMenu::items(*profile, *translations_,
                                  {.update = on(&ProfilesPageModel::updateProfile),
                                   .urlToClipboard = on(&ProfilesPageModel::copyShareLink),
                                   .showUrlQr = on(&ProfilesPageModel::showShareQr),
                                   .jsonToClipboard = on(&ProfilesPageModel::copyConfig),
                                   .edit = on(&ProfilesPageModel::edit),
                                   .remove = on(&ProfilesPageModel::deleteProfile)}));
}

void ProfilesPageModel::followUpdate(const QString& id) {
    // One subscription per id is enough: it stays in the map after an update ends and also reports
    // the next one.
    if (updates_.contains(id) || !container()) {
        return;
    }
    // The holder stays while the page shows; its state marks the tile.
    QPointer<ProfilesPageModel> self(this);
    updates_.insert(
        id, std::make_shared<Subscription>(container()->listen(
                updateProfileNotifierProvider(id), [self, id](const auto&, const auto& next) {
                    if (self) {
                        self->profiles_.setUpdating(id, next.isLoading());
                    }
                })));
}

void ProfilesPageModel::updateProfile(const QString& id) {
    const auto profile = profileOf(id);
    // A profile without a remote part has no address to fetch from, so there is nothing to update.
    if (!container() || !profile || !profile->remote()) {
        return;
    }
    const auto holder = updateProfileNotifierProvider(id);
    // exists() is tested first, so the notifier is asked about a running update only when its
    // holder is already there. A second tap during an update then ends here.
    if (container()->exists(holder) && container()->notifier(holder).isUpdating()) {
        return;
    }
    // Listening starts before the update does, so the change to the loading state reaches the
    // tile.
    followUpdate(id);
    fireAndForget(container()->notifier(holder).updateProfile(*profile->remote()),
                  "ProfileActionsMenu.update");
}

// An empty result means there is nothing to share: the id is unknown or the profile is not remote.
// Callers test for it before acting.
QString ProfilesPageModel::shareLinkOf(const QString& id) const {
    const auto profile = profileOf(id);
    if (!profile || !profile->remote()) {
        return {};
    }
    return LinkParser::generateSubShareLink(profile->remote()->url, profile->name());
}

void ProfilesPageModel::copyShareLink(const QString& id) {
    const QString link = shareLinkOf(id);
    if (!container() || link.isEmpty()) {
        return;
    }
    // When the clipboard does not take the text, the success toast is skipped.
    if (!setClipboardText(*container(), link)) {
        return;
    }
    container()
        ->read(inAppNotificationControllerProvider)
        ->showSuccessToast(translations_->common().msg().export_().clipboard().success());
}

void ProfilesPageModel::showShareQr(const QString& id) {
    const QString link = shareLinkOf(id);
    const auto profile = profileOf(id);
    if (!container() || link.isEmpty() || !profile) {
        return;
    }
    fireAndForget(container()->notifier(dialogNotifierProvider).showQrCode(link, profile->name()),
                  "ProfileActionsMenu.showUrlQr");
}

void ProfilesPageModel::copyConfig(const QString& id) {
    const auto profile = profileOf(id);
    if (!container() || !profile) {
        return;
    }
    // A failure is not shown: it ends in the application's error log.
    fireAndForget(container()->notifier(profilesNotifierProvider).exportConfigToClipboard(*profile),
                  "ProfileActionsMenu.jsonToClipboard");
}

void ProfilesPageModel::back() {
    if (container()) {
        container()->notifier(appRouterProvider).back();
    }
}

void ProfilesPageModel::edit(const QString& id) {
    if (!container() || !profileOf(id)) {
        return;
    }
    auto& router = container()->notifier(appRouterProvider);
    // On the mobile layout one router entry is popped before the details page is pushed. A
    // breakpoint that is not known yet counts as not mobile.
    if (container()->read(isMobileBreakpointProvider).value_or(false)) {
        router.pop();
    }
    router.pushNamed(QStringLiteral("profileDetails"), {{QStringLiteral("id"), id}});
}

void ProfilesPageModel::deleteProfile(const QString& id) {
    const auto profile = profileOf(id);
    if (container() && profile) {
        // A failed deletion is not shown: it ends in the application's error log.
        fireAndForget(confirmAndDelete(this, *profile), "ProfileActionsMenu.delete");
    }
}

// A static coroutine with parameters taken by value: they are kept in its frame, so the profile
// outlives the caller while the dialog is open. The page is read only before the first suspension,
// and the dialog's texts are copied out by then, so the page may close meanwhile.
QCoro::Task<void> ProfilesPageModel::confirmAndDelete(QPointer<ProfilesPageModel> self,
                                                      ProfileEntity profile) {
    QPointer<ProviderContainer> container = self->container();
    const auto& texts = self->translations_->dialogs().confirmation().profile().delete_();
    QString message = texts.msg();
    QString title = texts.title();
    const bool confirmed = co_await container->notifier(dialogNotifierProvider)
                               .showConfirmation(std::move(message), std::move(title));
    // The container may have been destroyed while the user was deciding; its guarded pointer is
    // then null and nothing is deleted.
    if (!confirmed || !container) {
        co_return;
    }
    co_await container->notifier(profilesNotifierProvider).deleteProfile(std::move(profile));
}

}  // namespace velqor
