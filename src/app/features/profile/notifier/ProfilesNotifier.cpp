/*
 * Turns the repository's live profile list into the holder's value and carries out selecting,
 * deleting and exporting a profile. The list is built again when the sort order or the repository
 * changes, and a failed list item is turned into an error. The three actions run as coroutines
 * that wait for the repository, so they hold the container through a QPointer and look at it again
 * after a wait before using it. A failed repository result is logged and thrown to the caller.
 */
#include "features/profile/notifier/ProfilesNotifier.h"

#include <QPointer>
#include <memory>

#include "core/error/StackTrace.h"
#include "core/haptic/HapticServiceProvider.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/Failures.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/platform/PlatformClipboard.h"
#include "core/state/ProviderContainer.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/DistinctStream.h"
#include "features/profile/notifier/ProfilesSortNotifier.h"

namespace velqor {

namespace profileslist {

using List = std::vector<ProfileEntity>;

// The failure arrives as a returned value, so the stack trace set here is that of the place where
// it is converted.
AnyError errorOf(const ProfileFailure& failure) {
    AnyError error = Failures::toAnyError(failure);
    error.stackTrace = StackTrace::current();
    return error;
}

// Never gives null: while the translations are loading, failed or null, a default-constructed set
// is used, so a toast can still be shown.
std::shared_ptr<const Translations> currentTranslations(ProviderContainer& container) {
    const auto current = container.read(translationsProvider);
    if (current.hasValue() && *current.value()) {
        return *current.value();
    }
    return std::make_shared<Translations>();
}

}  // namespace profileslist

using namespace profileslist;

StreamPtr<std::vector<ProfileEntity>> ProfilesNotifier::build() {
    // Both dependencies are watched before anything can throw or return early, so a change of
    // either one builds the list again even after an error.
    const auto order = ref().watch(profilesSortNotifierProvider);
    const auto repository = ref().watch(profileRepositoryProvider);
    if (repository.hasError()) {
        throw AnyErrorException(*repository.error());
    }
    if (!repository.hasValue() || repository.isLoading()) {
        // Built again once the repository has its value.
        return ReplaySubject<List>::create();
    }
    return DistinctStream<Result<List, ProfileFailure>, List>::of(
        (*repository.value())->watchAll(order.by, order.mode),
        [](const Result<List, ProfileFailure>& item) -> tl::expected<List, AnyError> {
            if (!item) {
                return tl::make_unexpected(errorOf(item.error()));
            }
            return *item;
        });
}

// The id is taken by value because the coroutine still needs it after its first wait.
QCoro::Task<void> ProfilesNotifier::selectActiveProfile(QString id) {
    logger().debug(QStringLiteral("changing active profile to: [%1]").arg(id));
    QPointer<ProviderContainer> container(&ref().container());
    container->notifier(hapticServiceProvider).lightImpact();
    auto repository = co_await container->future(profileRepositoryProvider);
    if (!container) {
        co_return;
    }
    const auto result = co_await repository->setAsActive(id)();
    if (!result) {
        logger().warning(QStringLiteral("failed to set [%1] as active profile").arg(id),
                         errorOf(result.error()));
        Failures::throwFailure(result.error());
    }
}

// Whether the profile is active is read from the entity passed in, not looked up again. For an
// active one the connection is aborted first and the repository is then called with true; for
// another one the abort is skipped and it gets false.
QCoro::Task<void> ProfilesNotifier::deleteProfile(ProfileEntity profile) {
    logger().debug(QStringLiteral("deleting profile: %1").arg(profile.name()));
    QPointer<ProviderContainer> container(&ref().container());
    if (profile.active()) {
        co_await container->notifier(connectionNotifierProvider).abortConnection();
        if (!container) {
            co_return;
        }
    }
    auto repository = co_await container->future(profileRepositoryProvider);
    if (!container) {
        co_return;
    }
    const auto result = co_await repository->deleteById(profile.id(), profile.active())();
    if (!result) {
        logger().warning(QStringLiteral("failed to delete profile"), errorOf(result.error()));
        Failures::throwFailure(result.error());
    }
    logger().info(QStringLiteral("successfully deleted profile, was active? [%1]")
                      .arg(profile.active() ? QStringLiteral("true") : QStringLiteral("false")));
    // The profile is already deleted here; without a container just the toast is left out.
    if (!container) {
        co_return;
    }
    container->read(inAppNotificationControllerProvider)
        ->showSuccessToast(
            currentTranslations(*container)->pages().profiles().msg().delete_().success());
}

// Fails in two ways: the core's configuration cannot be generated, or the clipboard refuses the
// text.
QCoro::Task<void> ProfilesNotifier::exportConfigToClipboard(ProfileEntity profile) {
    QPointer<ProviderContainer> container(&ref().container());
    auto repository = co_await container->future(profileRepositoryProvider);
    if (!container) {
        co_return;
    }
    const auto generated = co_await repository->generateConfig(profile.id())();
    if (!generated) {
        logger().warning(QStringLiteral("error generating config"), errorOf(generated.error()));
        Failures::throwFailure(generated.error());
    }
    if (!container) {
        co_return;
    }
    // A clipboard error is not a ProfileFailure, so it is wrapped as an unexpected one and callers
    // have a single kind of failure to handle.
    if (const auto copied = setClipboardText(*container, *generated); !copied) {
        Failures::throwFailure(ProfileFailure(ProfileUnexpectedFailure{UnexpectedFailure::caught(
            AnyError::of(ErrorKind::other, copied.error()), StackTrace::current())}));
    }
    container->read(inAppNotificationControllerProvider)
        ->showSuccessToast(
            currentTranslations(*container)->common().msg().export_().clipboard().success());
}

}  // namespace velqor
