/*
 * Runs the refresh of one subscription and reports how it ended. An update moves the state from
 * loading to data or error, and the holder listens to its own state, so toast and alert come from
 * that change and not from the update code. The container is remembered in build(), and state
 * changes before that are ignored. Since page, holder or container can go away during a wait, the
 * update checks that they are still there after each one and otherwise stops silently.
 */
#include "features/profile/notifier/UpdateProfileNotifier.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

#include "core/async/FireAndForget.h"
#include "core/error/StackTrace.h"
#include "core/haptic/HapticServiceProvider.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/ErrorPresenter.h"
#include "core/model/Failures.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/state/ProviderContainer.h"
#include "core/state/RefLifeCycle.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"

namespace velqor {

namespace profileupdate {

AnyError failureError(const ProfileFailure& failure) {
    AnyError error = Failures::toAnyError(failure);
    error.stackTrace = StackTrace::current();
    return error;
}

// Falls back to a default-constructed set while there are no translations, so the result can be
// dereferenced without a check.
std::shared_ptr<const Translations> translationsIn(ProviderContainer& container) {
    const auto current = container.read(translationsProvider);
    if (current.hasValue() && *current.value()) {
        return *current.value();
    }
    return std::make_shared<Translations>();
}

// Runs detached from the holder, so it takes the error by value and the container as a QPointer
// instead of reading members. The local shared pointer keeps the translations alive until the
// alert is closed.
QCoro::Task<void> showFailure(QPointer<ProviderContainer> container, AnyError error) {
    if (!container) {
        co_return;
    }
    const auto translations = translationsIn(*container);
    co_await container->notifier(dialogNotifierProvider)
        .showCustomAlertFromErr(ErrorPresenter::presentError(
            *translations, error, translations->pages().profiles().msg().update().failure()));
}

}  // namespace profileupdate

using namespace profileupdate;

UpdateProfileNotifier::UpdateProfileNotifier(QString id) : id_(std::move(id)) {
    connect(this, &NotifierBase::stateChanged, this, &UpdateProfileNotifier::onStateChanged);
}

bool UpdateProfileNotifier::isUpdating() const {
    const auto& state = currentState();
    return state && state->isLoading();
}

// The empty optional means that no update has run yet. It is data all the same, which is why
// onStateChanged() looks inside the value before it shows a toast.
QCoro::Task<std::optional<std::monostate>> UpdateProfileNotifier::build() {
    RefLifeCycle::disposeDelay(ref(), std::chrono::seconds(60));
    container_ = &ref().container();
    co_return std::nullopt;
}

void UpdateProfileNotifier::onStateChanged() {
    const auto& state = currentState();
    if (!state || !container_) {
        return;
    }
    // Three checks: the state is data, it has a value, and the optional inside is filled. The
    // result of build() passes the first two and fails the last; a finished update passes all
    // three.
    if (state->isData() && state->value() && *state->value()) {
        container_->read(inAppNotificationControllerProvider)
            ->showSuccessToast(
                translationsIn(*container_)->pages().profiles().msg().update().success());
    } else if (state->hasError()) {
        fireAndForget(showFailure(container_, *state->error()), "profile update failure alert");
    }
}

QCoro::Task<void> UpdateProfileNotifier::updateProfile(RemoteProfileEntity profile) {
    if (isUpdating()) {
        co_return;
    }
    QPointer<UpdateProfileNotifier> self(this);
    // A copy in the coroutine's frame, so mounted() can still be asked after the holder is gone.
    const Ref ref = this->ref();
    QPointer<ProviderContainer> container(&ref.container());
    // A std::function: a lambda's own type in a coroutine's frame makes g++
    // warn (-Wsubobject-linkage).
    const std::function<bool()> alive = [&self, &ref, &container] {
        // The order matters: self is tested first, and a holder that still exists but whose ref is
        // no longer mounted counts as gone too.
        return self && ref.mounted() && container;
    };
    // Set before the first wait, so a second request finds isUpdating() true and returns.
    setLoading();
    container->notifier(hapticServiceProvider).lightImpact();
    std::optional<AnyError> caught;
    try {
        auto repository = co_await container->future(profileRepositoryProvider);
        if (!alive()) {
            co_return;
        }
        const auto result = co_await repository->upsertRemote(profile.url)();
        if (!alive()) {
            co_return;
        }
        if (!result) {
            const AnyError error = failureError(result.error());
            logger().warning(QStringLiteral("failed to update profile"), error);
            self->setError(error);
            co_return;
        }
        logger().info(QStringLiteral("successfully updated profile"));
        const auto active = co_await container->future(activeProfileProvider);
        if (!alive()) {
            co_return;
        }
        if (active && active->id() == profile.id) {
            // The refreshed row may carry a changed override: reconnect with it,
            // not with the value from before the refresh.
            std::optional<ProfileEntity> target = ProfileEntity(profile);
            // When this read fails or finds no row, target keeps the profile that was passed in,
            // so the reconnect still takes place.
            const auto refreshed = co_await repository->getById(profile.id)();
            if (!alive()) {
                co_return;
            }
            if (refreshed && *refreshed) {
                target = **refreshed;
            }
            co_await container->notifier(connectionNotifierProvider).reconnect(target);
            if (!alive()) {
                co_return;
            }
        }
        // Reached after the reconnect has finished, so for the active profile the loading state
        // covers the download and the reconnect.
        self->setData(std::monostate{});
        co_return;
    } catch (...) {
        caught = AnyError::fromCurrentException();
    }
    // Exceptions from any of the waits end up here; with the holder gone they are dropped without
    // a log entry.
    if (alive()) {
        logger().warning(QStringLiteral("failed to update profile"), *caught,
                         StackTrace::of(*caught));
        self->setError(*caught);
    }
}

}  // namespace velqor
