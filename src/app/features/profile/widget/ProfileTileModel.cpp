/*
 * Turns a tap on a profile tile into a change of the active profile. select() hands the request to
 * the mutation tracker and leaves the page without waiting for the answer; the tracker later
 * reports through selected() or failed(), bound in the constructor. These three steps reach the
 * container through the page pointer, so they do nothing once the page is gone.
 */
#include "features/profile/widget/ProfileTileModel.h"

#include <chrono>

#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/ErrorPresenter.h"
#include "core/notification/CustomToast.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/profile/notifier/ProfilesNotifierProvider.h"

namespace velqor {

ProfileTileModel::ProfileTileModel(QObject* parent)
    : QObject(parent),
      selection_([this](const AnyError& error) { failed(error); }, [this] { selected(); }) {
    connect(&selection_, &MutationTracker::stateChanged, this, &ProfileTileModel::selectingChanged);
}

void ProfileTileModel::setPage(ProfilesPageModel* page) {
    if (page != page_) {
        page_ = page;
        emit pageChanged();
    }
}

void ProfileTileModel::setProfileId(const QString& id) {
    if (id != profileId_) {
        profileId_ = id;
        emit profileIdChanged();
    }
}

void ProfileTileModel::select() {
    ProviderContainer* container = page_ ? page_->container() : nullptr;
    if (!container || profileId_.isEmpty() || selection_.isInProgress()) {
        return;
    }
    // The mutation is started before navigating, because leaving may take this tile's page away;
    // no member is used after the router calls.
    selection_.mutate(
        container->notifier(profilesNotifierProvider).selectActiveProfile(profileId_));
    auto& router = container->notifier(appRouterProvider);
    if (router.canPop()) {
        router.pop();
    } else {
        router.goNamed(QStringLiteral("home"));
    }
}

void ProfileTileModel::selected() {
    ProviderContainer* container = page_ ? page_->container() : nullptr;
    if (!container) {
        return;
    }
    auto& router = container->notifier(appRouterProvider);
    // Unlike select(), this has no fallback to home: with nothing to pop, the user stays where
    // they are.
    if (router.canPop()) {
        router.pop();
    }
}

void ProfileTileModel::failed(const AnyError& error) {
    ProviderContainer* container = page_ ? page_->container() : nullptr;
    if (!container) {
        return;
    }
    // Translations may still be loading or have failed; a default set then supplies the texts, so
    // the error is shown anyway.
    const auto current = container->read(translationsProvider);
    const auto translations = current.hasValue() && *current.value()
                                  ? *current.value()
                                  : std::make_shared<const Translations>();
    CustomToast{ErrorPresenter::presentShortError(*translations, error), AlertType::error,
                QStringLiteral("error"), std::chrono::seconds(5)}
        .show(*container->read(inAppNotificationControllerProvider));
}

}  // namespace velqor
