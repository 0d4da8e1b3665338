/*
 * Obtains two WARP configurations from the core, stores their credentials as options and publishes
 * the outcome as the notifier's state. build decides from stored values alone whether WARP is set
 * up, while genWarps runs generate for one slot after the other and then settles the final state.
 * generate hands back a log, or nothing on failure, so that genWarps can judge both results
 * together. Both coroutines can outlive the notifier, so they hold weak pointers and test them
 * after an await before going on.
 */
#include "features/settings/notifier/WarpOptionNotifier.h"

#include <QPointer>

#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/Failures.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "singbox/model/ConfigOptionFailure.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

namespace velqor {

namespace {

AnyError missingWarp() {
    return Failures::toAnyError(ConfigOptionFailure(MissingWarpConfigFailure{}));
}

// The strings are taken by value so that they live in the coroutine frame while the core works. A
// container that is already gone raises an exception, which generate turns into an ordinary failed
// result.
QCoro::Task<Result<GeneratedWarpConfig, QString>> generateThroughCore(
    QPointer<ProviderContainer> container, QString licenseKey, QString accessToken,
    QString accountId) {
    if (!container) {
        throw std::logic_error("the state container is gone");
    }
    auto service = container->read(tavrinCoreServiceProvider);
    co_return co_await service->generateWarpConfig(std::move(licenseKey), std::move(accessToken),
                                                   std::move(accountId));
}

}  // namespace

WarpOptionNotifier::WarpOptionNotifier() = default;

WarpOptionNotifier::WarpOptionNotifier(Generate generate) : generate_(std::move(generate)) {}

QCoro::Task<QString> WarpOptionNotifier::build() {
    const Ref ref = this->ref();
    std::optional<AnyError> failure;
    try {
        auto store = loadedPreferencesStore(ref, QStringLiteral("WarpOptionNotifier"));
        const auto accountId = store->getString(QStringLiteral("warp-account-id"));
        const auto accessToken = store->getString(QStringLiteral("warp-access-token"));
        if (!accountId) {
            throw AnyErrorException(accountId.error());
        }
        if (!accessToken) {
            throw AnyErrorException(accessToken.error());
        }
        // Both values must be present; one without the other counts as not set up. Presence is all
        // that is tested, so a stored empty text passes.
        if (accountId->has_value() && accessToken->has_value()) {
            co_return QString();
        }
    } catch (...) {
        failure = AnyError::fromCurrentException();
    }
    if (failure) {
        logger().warning(QStringLiteral("error reading warp options"), failure);
    }
    // Reached when a value is absent as well as after a failed read. It stands outside the try
    // block so that its exception leaves build instead of being logged as a read error.
    Failures::throwFailure(ConfigOptionFailure(MissingWarpConfigFailure{}));
}

QCoro::Task<void> WarpOptionNotifier::genWarps(bool showToast) {
    const auto& current = currentState();
    if (current && current->isLoading()) {
        co_return;
    }
    QPointer<WarpOptionNotifier> self(this);
    // Set before the first await, so a second call arriving while the translations load is turned
    // away by the check above.
    setLoading();
    const Ref ref = this->ref();
    auto translations = co_await ref.readFuture(translationsProvider);
    if (!self || !ref.mounted()) {
        co_return;
    }
    const auto warpLog = co_await generate(Slot::warp);
    if (!self || !ref.mounted()) {
        co_return;
    }
    const auto warp2Log = co_await generate(Slot::warp2);
    if (!self || !ref.mounted()) {
        co_return;
    }
    auto toasts = ref.read(inAppNotificationControllerProvider);
    const auto& warpTexts = translations->pages().settings().warp();
    // One missing log fails the whole run: with a WARP log but no WARP2 log, the state still ends
    // as the missing-WARP failure, replacing what generate had set. Options already written for
    // the first slot stay written.
    if (!warpLog || !warp2Log) {
        toasts->showErrorToast(warpTexts.missingConfig());
        setError(missingWarp());
        co_return;
    }
    logger().info(QStringLiteral("generated warp log : %1").arg(*warpLog));
    logger().info(QStringLiteral("generated warp2 log : %1").arg(*warp2Log));
    if (showToast) {
        toasts->showSuccessToast(warpTexts.configGenerated() + QStringLiteral(" ") + *warpLog);
    }
    setData(*warpLog);
}

QCoro::Task<std::optional<QString>> WarpOptionNotifier::generate(Slot slot) {
    QPointer<WarpOptionNotifier> self(this);
    const Ref ref = this->ref();
    ProviderContainer& container = ref.container();
    // The plain reference serves up to the first await; after that the container is reached
    // through this guard.
    QPointer<ProviderContainer> guard(&container);
    const bool first = slot == Slot::warp;
    const auto& accountIdOption =
        first ? ConfigOptions::warpAccountId : ConfigOptions::warp2AccountId;
    const auto& accessTokenOption =
        first ? ConfigOptions::warpAccessToken : ConfigOptions::warp2AccessToken;
    const auto& wireguardOption =
        first ? ConfigOptions::warpWireguardConfig : ConfigOptions::warp2WireguardConfig;

    std::optional<AnyError> failure;
    std::optional<GeneratedWarpConfig> generated;
    try {
        // Both generations use the licence key of the WARP configuration.
        const QString licenseKey = container.read(ConfigOptions::warpLicenseKey);
        const QString accountId = container.read(accountIdOption);
        const QString accessToken = container.read(accessTokenOption);
        Result<GeneratedWarpConfig, QString> result;
        if (generate_) {
            result = co_await generate_(licenseKey, accessToken, accountId);
        } else {
            result = co_await generateThroughCore(guard, licenseKey, accessToken, accountId);
        }
        if (!result) {
            failure = AnyError::of(ErrorKind::other, result.error());
        } else {
            generated = std::move(*result);
            // The container can go away during any await, so the guard is tested before each
            // write. Finished writes are not undone: if the second update throws, the new account
            // id remains stored.
            if (!guard) {
                co_return std::nullopt;
            }
            co_await guard->notifier(accountIdOption).update(generated->accountId);
            if (!guard) {
                co_return std::nullopt;
            }
            co_await guard->notifier(accessTokenOption).update(generated->accessToken);
            if (!guard) {
                co_return std::nullopt;
            }
            co_await guard->notifier(wireguardOption).update(generated->wireguardConfig);
        }
    } catch (...) {
        failure = AnyError::fromCurrentException();
    }
    // The notifier may be destroyed or unmounted by now, so its state is set through self, and
    // just for the first slot. The WARP2 result reaches genWarps through the return value alone.
    const bool counts = self && ref.mounted();
    if (failure) {
        if (first && counts) {
            self->setError(*failure);
        }
        co_return std::nullopt;
    }
    if (first && counts) {
        self->setData(generated->log);
    }
    co_return generated->log;
}

}  // namespace velqor
