/*
 * Runs a release check as a coroutine and turns each outcome into an update state. check() sets
 * the state to checking, then passes a fixed series of gates: application info, release channel,
 * the repository request, parsing of both versions, their comparison and the stored ignored
 * version. Each way out goes through publish(), except when the notifier or its ref is gone after
 * the request, where the result is only returned.
 */
#include "features/app_update/notifier/AppUpdateNotifier.h"

#include <QPointer>

#include "core/app_info/AppInfoProvider.h"
#include "core/async/FireAndForget.h"
#include "core/model/Failures.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "features/app_update/data/AppUpdateRepositoryProvider.h"
#include "features/app_update/model/SemanticVersion.h"

namespace velqor {

namespace {
const QString kIgnoredReleaseKey = QStringLiteral("ignored_release_version");

AppUpdateState versionParseError(const QString& message) {
    AnyError error = AnyError::of(ErrorKind::other, message);
    const auto& logger = AppUpdateNotifier::logger();
    logger.warning(QStringLiteral("error parsing versions"), error);
    // The move comes last because the warning above still needs the error.
    return AppUpdateState::Error{
        AppUpdateUnexpectedFailure{UnexpectedFailure::caught(std::move(error))}};
}
}  // namespace

AppUpdateState AppUpdateNotifier::build() {
    return AppUpdateState::Initial{};
}

bool AppUpdateNotifier::checking() const {
    const auto& state = currentState();
    return state && state->is<AppUpdateState::Checking>();
}

// Hands back the state it sets, so check() can update the notifier and answer its awaiting caller
// in one co_return.
AppUpdateState AppUpdateNotifier::publish(AppUpdateState state) {
    setState(state);
    return state;
}

void AppUpdateNotifier::startCheck() {
    fireAndForget(check(), "release check");
}

QCoro::Task<AppUpdateState> AppUpdateNotifier::check() {
    // The request below suspends this coroutine and the notifier may be destroyed meanwhile. The
    // guarded pointer turns null then, and the ref copy lives in the coroutine frame.
    QPointer<AppUpdateNotifier> self(this);
    const Ref ref = this->ref();
    logger().debug(QStringLiteral("checking for update"));
    setState(AppUpdateState::Checking{});

    const auto info = ref.read(appInfoProvider);
    if (!info.hasValue()) {
        co_return publish(
            AppUpdateState::Error{AppUpdateUnexpectedFailure{UnexpectedFailure::caught(AnyError::of(
                ErrorKind::other, QStringLiteral("application information not loaded")))}});
    }
    const AppInfoEntity app = *info.value();
    if (app.release != Release::general) {
        logger().debug(QStringLiteral("custom update checkers are not allowed for [%1] release")
                           .arg(releaseName(app.release)));
        co_return publish(AppUpdateState::Disabled{});
    }

    const auto repository = ref.read(appUpdateRepositoryProvider);
    const auto latest = co_await repository->getLatestVersion();
    // Must come before self is used again. With nothing left to publish to, a successful answer is
    // returned as not available without comparing versions, and a failed one keeps its error.
    if (!self || !ref.mounted()) {
        co_return latest ? AppUpdateState(AppUpdateState::NotAvailable{})
                         : AppUpdateState(AppUpdateState::Error{latest.error()});
    }
    if (!latest) {
        logger().warning(QStringLiteral("failed to get latest version"),
                         Failures::toAnyError(latest.error()));
        co_return self->publish(AppUpdateState::Error{latest.error()});
    }

    const auto remote = SemanticVersion::parse(latest->version);
    if (!remote) {
        co_return self->publish(versionParseError(remote.error()));
    }
    const auto running = SemanticVersion::parse(app.version);
    if (!running) {
        co_return self->publish(versionParseError(running.error()));
    }
    // Strictly greater: with 2.1.0 running, a remote 2.1.0 or 2.0.9 falls through to not
    // available, while 2.2.0 goes on to the ignore lookup.
    if (*remote > *running) {
        const auto store = ref.read(preferencesStoreProvider);
        std::optional<QString> ignored;
        // A store that is not there, a failed read and a missing row all leave ignored empty,
        // which equals no version, so the release is then offered and not hidden.
        if (store.value() && *store.value()) {
            if (const auto read = (*store.value())->getString(kIgnoredReleaseKey); read && *read) {
                ignored = **read;
            }
        }
        // Compares the version text as received, not its parsed precedence, so only an identical
        // string counts as ignored.
        if (ignored == latest->version) {
            logger().debug(QStringLiteral("ignored release [%1]").arg(latest->version));
            co_return self->publish(AppUpdateState::Ignored{*latest});
        }
        logger().debug(QStringLiteral("new version available: %1").arg(latest->toString()));
        co_return self->publish(AppUpdateState::Available{*latest});
    }
    logger().info(QStringLiteral("already using latest version[%1], remote: [%2]")
                      .arg(app.version, latest->version));
    co_return self->publish(AppUpdateState::NotAvailable{});
}

}  // namespace velqor
