/*
 * Turns the core's status stream into one async state and runs connect, disconnect and reconnect
 * on the connection repository. Statuses flow in through onStatus to the state, and each change of
 * state reaches onStateChanged, which compares it with observed_ for the side effects. User
 * actions flow out: a connect goes through connectGuarded to connectThrottled, which needs the
 * profile, then the tunnel helper, then the repository, and raises the tunnel last. The coroutines
 * here that go on after a co_await take a QPointer first and test it afterwards, since the
 * notifier or its container may be gone by then.
 */
#include "features/connection/notifier/ConnectionNotifier.h"

#include <array>
#include <stdexcept>

#include "core/analytics/ErrorReporterProvider.h"
#include "core/async/FireAndForget.h"
#include "core/error/StackTrace.h"
#include "core/haptic/HapticServiceProvider.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/Failures.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/Ref.h"
#include "core/utils/EnumNames.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/connection/data/ConnectionPreferences.h"
#include "features/connection/data/MacosTunHelperServiceProvider.h"
#include "features/connection/model/ConnectionLoss.h"
#include "features/connection/notifier/ConnectionRepositoryProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "platform/tray/TrayManager.h"
#include "tavrincore/CoreRestartSignalProvider.h"

namespace velqor {

namespace {

const QString kHelperUnavailableToast =
    QStringLiteral("Full-VPN mode needs your password. Connecting via System-proxy instead.");
const QString kPrivilegeToast = QStringLiteral(
    "Full-VPN mode needs admin rights on this device. Connecting via System-proxy instead.");
const QString kTunnelNotRaisedToast =
    QStringLiteral("Couldn't start full-VPN mode. Connecting via System-proxy instead.");

AnyError asError(const ConnectionFailure& failure) {
    return Failures::toAnyError(failure);
}

}  // namespace

ConnectionNotifier::ConnectionNotifier() {
    // Connected once here and not in performBuild, which runs again on each rebuild: a second
    // connection would run the side effects twice for one change.
    connect(this, &NotifierBase::stateChanged, this, &ConnectionNotifier::onStateChanged);
}

bool ConnectionNotifier::isConnected() const {
    const auto& state = currentState();
    // A Connected status merely kept through loading or an error does not count, since isData() is
    // required.
    return state && state->isData() && state->value()->is<ConnectionStatus::Connected>();
}

void ConnectionNotifier::performBuild() {
    const Ref ref = this->ref();
    // Kept because the handlers and coroutines need providers long after this local ref has gone.
    container_ = &ref.container();
    // Watching the signal rebuilds this notifier on a core restart, which subscribes afresh to the
    // repository's stream.
    ref.watch(coreRestartSignalProvider);
    setLoading();

    // The active profile, reduced to its data value.
    auto reduce = [](const AsyncValue<std::optional<ProfileEntity>>& value) {
        // The outer optional is the async value's own, the inner one says whether a profile is
        // active. Loading and error come out the same as no profile.
        return value.isData() ? *value.value() : std::optional<ProfileEntity>();
    };
    // Read before listening, so that the first change already has a profile to be compared with.
    activeProfile_ = reduce(ref.read(activeProfileProvider));
    QPointer<ConnectionNotifier> self(this);
    ref.listen(activeProfileProvider,
               [self, reduce](const std::optional<AsyncValue<std::optional<ProfileEntity>>>&,
                              const AsyncValue<std::optional<ProfileEntity>>& next) {
                   if (self) {
                       self->onActiveProfile(reduce(next));
                   }
               });

    // The starting point for onStateChanged is the loading state. As that is not data, a first
    // Connected gives no haptic and a first Disconnected lowers no tunnel.
    observed_ = currentState();
    StreamPtr<ConnectionStatus> statuses;
    try {
        statuses = ref.read(connectionRepositoryProvider)->watchConnectionStatus();
    } catch (...) {
        // Reading the repository throws when it cannot be created; that becomes the error state,
        // with no status subscription until the next build.
        setError(AnyError::fromCurrentException());
        return;
    }
    auto subscription = std::make_shared<Subscription>(statuses->listen(
        [self](const ConnectionStatus& status) {
            if (self) {
                self->onStatus(status);
            }
        },
        [self](const AnyError& error) {
            if (self) {
                self->setError(error);
            }
        }));
    // Cancelling here keeps a former build's stream from writing into the state of the next one.
    // The capture also holds the stream alive as long as its subscription.
    ref.onDispose([subscription, statuses] { subscription->cancel(); });
}

void ConnectionNotifier::onStatus(const ConnectionStatus& status) {
    // Each restart of the core's status call, each set-up and each rebuild
    // hands on the status again; it is news only when it differs from the
    // one the state holds, or ends an error.
    if (!holds(status)) {
        logger().info(QStringLiteral("connection status: %1").arg(status.format()));
    }
    // gRPC orders nothing between a call and a stream: the answer to Stop
    // (the facade's own stopped status) may come before the status stream's
    // disconnecting. A core cannot be stopping what is not running, so a
    // disconnecting after disconnected is stale; disconnected follows.
    const auto& state = currentState();
    if (status.is<ConnectionStatus::Disconnecting>() && state && state->isData() &&
        state->value()->is<ConnectionStatus::Disconnected>()) {
        logger().debug(QStringLiteral("ignoring a stale status after disconnected"));
        return;
    }
    // From here on, a drop to Disconnected counts as one this notifier did not start, so
    // onStateChanged will lower the tunnel for it.
    if (status.is<ConnectionStatus::Connected>()) {
        tunnelLowered_ = false;
    }
    setData(status);
}

bool ConnectionNotifier::holds(const ConnectionStatus& status) const {
    const auto& state = currentState();
    // The error check matters because an error may keep the last status: Connected, error,
    // Connected is news although the value is the same. With no value yet, the comparison is false
    // too.
    return state && !state->hasError() && state->value() == status;
}

void ConnectionNotifier::onStateChanged() {
    // observed_ moves on even when the method returns early, so each step is judged against the
    // state directly before it.
    const auto previous = std::exchange(observed_, currentState());
    if (!previous || !observed_ || *previous == *observed_) {
        return;
    }
    // The tag is passed only for its type; its value is not used.
    const auto isDataOf = [](const StatusValue& value, auto tag) {
        return value.isData() && value.value()->is<decltype(tag)>();
    };
    // Matches only a direct step from Connected to Disconnected. In a disconnect of our own the
    // tunnel is already being lowered, and tunnelLowered_ skips the second call.
    if (isDataOf(*previous, ConnectionStatus::Connected{}) &&
        isDataOf(*observed_, ConnectionStatus::Disconnected{}) && !tunnelLowered_) {
        auto helper = container().read(macosTunHelperServiceProvider);
        fireAndForget(helper->deactivate(), "lowering the tunnel");
    }
    // Connecting to Connected is felt; loading to Connected is not, so finding the core already
    // running stays silent. Connected after an error is silent as well.
    if (previous->isData() && !previous->value()->is<ConnectionStatus::Connected>() &&
        isDataOf(*observed_, ConnectionStatus::Connected{})) {
        container().notifier(hapticServiceProvider).heavyImpact();
    }
    tellOfLoss(*previous, *observed_);
}

void ConnectionNotifier::tellOfLoss(const StatusValue& previous, const StatusValue& next) {
    auto& holders = container();
    const auto current = holders.read(translationsProvider);
    // Translations that are still loading or have failed are replaced by default ones, so a loss
    // is reported in either case.
    const auto translations = current.hasValue() && *current.value()
                                  ? *current.value()
                                  : std::make_shared<const Translations>();
    const auto lost = ConnectionLoss::of(previous, next, *translations);
    if (!lost) {
        return;
    }
    logger().warning(*lost);
    holders.read(inAppNotificationControllerProvider)->showErrorToast(*lost);
    std::shared_ptr<platform::TrayManager> tray;
    try {
        if (auto* registry = holders.read(platformRegistryProvider); registry != nullptr) {
            tray = registry->service<platform::TrayManager>();
        }
    } catch (const std::logic_error&) {
        // No platform registry: no tray.
    }
    if (tray && tray->isAvailable()) {
        // The tray takes the title separately, so it is cut from the text together with the two
        // characters after it: with a title of 15 characters the body starts at index 17.
        tray->showMessage(QString::fromLatin1(ConnectionLoss::title),
                          lost->mid(static_cast<int>(qstrlen(ConnectionLoss::title)) + 2));
    }
}

void ConnectionNotifier::onActiveProfile(const std::optional<ProfileEntity>& next) {
    const auto previous = std::exchange(activeProfile_, next);
    // Going from no profile to a first one only sets the value for later comparisons.
    if (previous == next || !previous) {
        return;
    }
    // The same id with other contents is an update of the active profile and does not restart the
    // connection. From A to B reconnects; from A to none passes an empty profile on, which makes
    // reconnect disconnect.
    if (next && next->id() == previous->id()) {
        return;
    }
    fireAndForget(reconnect(next), "reconnect on active profile change");
}

QCoro::Task<void> ConnectionNotifier::toggleConnection() {
    const auto state = currentState();
    if (!state || state->isLoading()) {
        co_return;
    }
    auto& haptic = container().notifier(hapticServiceProvider);
    // Tested before the value is read, as an error may have no status to read. A tap on an error
    // is a new attempt to connect.
    if (state->hasError()) {
        haptic.lightImpact();
        connectGuarded();
        co_return;
    }
    const auto& status = *state->value();
    if (status.is<ConnectionStatus::Disconnected>()) {
        haptic.lightImpact();
        connectGuarded();
    } else if (status.is<ConnectionStatus::Connected>()) {
        haptic.mediumImpact();
        co_await disconnectNow();
    } else {
        // Connecting or Disconnecting: the tap is dropped. Leaving Connecting is the job of
        // abortConnection.
        logger().warning(QStringLiteral("switching status, debounce"));
    }
}

void ConnectionNotifier::toggle() {
    fireAndForget(toggleConnection(), "toggle connection");
}

QCoro::Task<void> ConnectionNotifier::abortConnection() {
    const auto state = currentState();
    if (!state || !state->isData()) {
        co_return;
    }
    const auto& status = *state->value();
    if (status.is<ConnectionStatus::Connected>() || status.is<ConnectionStatus::Connecting>()) {
        logger().debug(QStringLiteral("aborting connection"));
        co_await disconnectNow();
    }
}

QCoro::Task<void> ConnectionNotifier::reconnect(std::optional<ProfileEntity> profile) {
    const auto state = currentState();
    // onActiveProfile calls this in any state, so this test is what makes a profile change while
    // disconnected harmless.
    if (!state || !state->isData() || !state->value()->is<ConnectionStatus::Connected>()) {
        co_return;
    }
    if (!profile) {
        logger().info(QStringLiteral("no active profile, disconnecting"));
        co_await disconnectNow();
        co_return;
    }
    QPointer<ConnectionNotifier> self(this);
    logger().info(QStringLiteral("active profile changed, reconnecting"));
    auto& holders = container();
    const bool disableMemoryLimit = holders.read(ConnectionPreferences::disableMemoryLimit);
    auto repository = holders.read(connectionRepositoryProvider);
    // The repository returns a callable, and the second pair of parentheses starts it. The local
    // shared pointer keeps the repository alive during the wait, even if the provider moves on to
    // a new instance.
    const auto result = co_await repository->reconnect(*profile, disableMemoryLimit)();
    if (!self || result) {
        co_return;
    }
    logger().warning(QStringLiteral("error reconnecting"), asError(result.error()));
    // The error state is set before the alert is awaited, so it shows without waiting for the
    // dialog.
    self->setFailure(result.error());
    co_await self->showAlert(result.error());
}

// Runs a connect through singleCall_, which stays busy until the whole attempt has ended, fallback
// and retry included. Disconnects do not pass through it, so abortConnection can act while a
// connect is still running.
void ConnectionNotifier::connectGuarded() {
    QPointer<ConnectionNotifier> self(this);
    SingleCall::Action action = [self]() -> QCoro::Task<void> {
        if (!self) {
            // The action has to return a task even when the notifier is gone, hence an empty
            // coroutine.
            return []() -> QCoro::Task<void> { co_return; }();
        }
        return self->connectThrottled();
    };
    std::function<void()> onBusy = [] {
        logger().debug(QStringLiteral(
            "connect called while another connect/disconnect is still running, ignoring"));
    };
    fireAndForget(singleCall_.run(std::move(action), std::move(onBusy)), "connect");
}

QCoro::Task<void> ConnectionNotifier::connectThrottled() {
    QPointer<ConnectionNotifier> self(this);
    QPointer<ProviderContainer> holders = container_;
    // The active profile comes from the database; when it cannot be read
    // (a file that cannot be opened, a failing query) the connect fails
    // with that reason, shown like any other failure.
    std::optional<ProfileEntity> profile;
    // C++ does not allow co_await inside a catch block, so the error is kept here and handled
    // after it.
    std::optional<AnyError> unreadable;
    try {
        profile = co_await container().future(activeProfileProvider);
    } catch (...) {
        unreadable = AnyError::fromCurrentException();
    }
    if (!self || !holders) {
        co_return;
    }
    if (unreadable) {
        UnexpectedConnectionFailure failure;
        failure.error = std::move(unreadable);
        co_await self->onConnectFailure(ConnectionFailure(std::move(failure)));
        co_return;
    }
    if (!profile) {
        logger().info(QStringLiteral("no active profile, not connecting"));
        co_return;
    }
    // The helper is asked before the core starts, so a refusal can still change the mode for this
    // same attempt.
    if (holders->read(ConfigOptions::serviceMode) == ServiceMode::tun) {
        auto helper = holders->read(macosTunHelperServiceProvider);
        const auto answer = co_await helper->ensure();
        if (!self || !holders) {
            co_return;
        }
        if (answer == MacosTunHelper::unavailable) {
            logger().warning(
                QStringLiteral("elevated TUN helper unavailable (authorization declined?); "
                               "falling back to system-proxy"));
            // This switches the service mode, and the attempt goes on from here in the new mode.
            // activateDesktopTunnel reads the mode again and then has nothing to do.
            co_await self->fallBackToSystemProxy(kHelperUnavailableToast);
            if (!self || !holders) {
                co_return;
            }
        }
    }
    const bool disableMemoryLimit = holders->read(ConnectionPreferences::disableMemoryLimit);
    auto repository = holders->read(connectionRepositoryProvider);
    const auto result = co_await repository->connect(*profile, disableMemoryLimit)();
    if (!self) {
        co_return;
    }
    if (result) {
        // The tunnel comes after the connect because it needs the port from the options the
        // repository has applied.
        co_await self->activateDesktopTunnel();
    } else {
        co_await self->onConnectFailure(result.error());
    }
}

QCoro::Task<void> ConnectionNotifier::onConnectFailure(ConnectionFailure failure) {
    QPointer<ConnectionNotifier> self(this);
    // Only tunnel mode can fall back. The retry runs in system-proxy mode, so a second privilege
    // failure misses this branch and is shown, which ends the loop after one retry.
    if (container().read(ConfigOptions::serviceMode) == ServiceMode::tun &&
        isPrivilegeFailure(failure)) {
        logger().warning(QStringLiteral("full-VPN (TUN) denied; falling back to system-proxy"),
                         asError(failure));
        co_await fallBackToSystemProxy(kPrivilegeToast);
        if (self) {
            // Called directly and not through connectGuarded: singleCall_ is still busy with this
            // very attempt and would drop the retry.
            co_await self->connectThrottled();
        }
        co_return;
    }
    logger().warning(QStringLiteral("error connecting"), asError(failure));
    co_await showAlert(failure);
    if (!self) {
        co_return;
    }
    const QString text = connectionFailureToString(failure);
    logger().warning(text);
    // Failures whose text mentions a panic go to the error reporter as well; others are only
    // logged and shown.
    if (text.contains(QStringLiteral("panic"))) {
        self->container()
            .read(errorReporterProvider)
            ->captureException(AnyError::of(ErrorKind::other, text));
    }
    // Set after the alert has returned, in the opposite order to reconnect.
    self->setFailure(failure);
}

QCoro::Task<void> ConnectionNotifier::activateDesktopTunnel() {
    QPointer<ConnectionNotifier> self(this);
    auto& holders = container();
    if (holders.read(ConfigOptions::serviceMode) != ServiceMode::tun) {
        co_return;
    }
    const auto applied = holders.read(connectionRepositoryProvider)->appliedConfigOption();
    // The applied port wins over the setting: if the core was started with 2340 and the setting
    // now says 2334, the helper gets 2340. The setting serves only when nothing is applied.
    const int port = applied ? applied->mixedPort : holders.read(ConfigOptions::mixedPort);
    const QString stack = enumName(holders.read(ConfigOptions::tunImplementation));
    const bool strictRoute = holders.read(ConfigOptions::strictRoute);
    auto helper = holders.read(macosTunHelperServiceProvider);
    const bool raised = co_await helper->activate(port, stack, strictRoute);
    if (!self || raised) {
        co_return;
    }
    logger().warning(
        QStringLiteral("could not raise the desktop tun; falling back to system-proxy"));
    // The order matters: the mode changes first so that the new connect uses it, then the core
    // started for tunnel mode is stopped, then it starts again. In that second pass this method
    // returns at its mode check.
    co_await self->fallBackToSystemProxy(kTunnelNotRaisedToast);
    if (!self) {
        co_return;
    }
    co_await self->disconnectNow();
    if (!self) {
        co_return;
    }
    co_await self->connectThrottled();
}

QCoro::Task<void> ConnectionNotifier::fallBackToSystemProxy(QString toast) {
    QPointer<ProviderContainer> holders = container_;
    // Awaited before returning, as the callers connect right afterwards and must find the new
    // mode.
    co_await container().notifier(ConfigOptions::serviceMode).update(ServiceMode::systemProxy);
    if (holders) {
        holders->read(inAppNotificationControllerProvider)->showInfoToast(toast);
    }
}

QCoro::Task<void> ConnectionNotifier::disconnectNow() {
    QPointer<ConnectionNotifier> self(this);
    QPointer<ProviderContainer> holders = container_;
    auto helper = container().read(macosTunHelperServiceProvider);
    // Set before the first wait, because the Disconnected status may arrive during either of the
    // two calls below.
    tunnelLowered_ = true;
    // The tunnel goes down before the core stops, so it is not left pointing at a port nobody
    // serves. This runs in every service mode.
    co_await helper->deactivate();
    if (!self || !holders) {
        co_return;
    }
    auto repository = holders->read(connectionRepositoryProvider);
    const auto result = co_await repository->disconnect()();
    if (!self || result) {
        co_return;
    }
    logger().warning(QStringLiteral("error disconnecting"), asError(result.error()));
    // Not awaited, so the error state below is set at once and the callers do not wait for the
    // dialog.
    fireAndForget(self->showAlert(result.error()), "disconnect failure alert");
    self->setFailure(result.error());
}

// The failure is taken by value because disconnectNow does not await this coroutine, and its own
// result is gone before the dialog is shown.
QCoro::Task<void> ConnectionNotifier::showAlert(ConnectionFailure failure) {
    QPointer<ProviderContainer> holders = container_;
    const auto translations = co_await container().future(translationsProvider);
    if (!holders) {
        co_return;
    }
    co_await holders->notifier(dialogNotifierProvider)
        .showCustomAlertFromErr(presentConnectionFailure(*translations, failure));
}

void ConnectionNotifier::setFailure(const ConnectionFailure& failure) {
    AnyError error = asError(failure);
    // The trace is taken here, so it leads to the operation that failed. The error then stays
    // until onStatus sets the next status.
    error.stackTrace = StackTrace::current();
    setError(std::move(error));
}

// A missing VPN permission is recognised by its type, other failures by their text. "CAP_NET_ADMIN
// required" is lowered and matches; "connection refused" matches nothing and gives false.
bool ConnectionNotifier::isPrivilegeFailure(const ConnectionFailure& failure) {
    if (std::holds_alternative<MissingVpnPermission>(failure.asVariant())) {
        return true;
    }
    // Compared with lower-cased text, so a new entry must be lower case or it will not match.
    static const std::array<QString, 7> words{QStringLiteral("permission denied"),
                                              QStringLiteral("operation not permitted"),
                                              QStringLiteral("not permitted"),
                                              QStringLiteral("cap_net_admin"),
                                              QStringLiteral("must be run as root"),
                                              QStringLiteral("are you root"),
                                              QStringLiteral("privilege")};
    const QString text = connectionFailureToString(failure).toLower();
    for (const auto& word : words) {
        if (text.contains(word)) {
            return true;
        }
    }
    return false;
}

// Throws before the first build and once the container is destroyed, which is why coroutines test
// their own pointer after a wait.
ProviderContainer& ConnectionNotifier::container() const {
    if (!container_) {
        throw std::logic_error("the connection holder has no container");
    }
    return *container_;
}

}  // namespace velqor
