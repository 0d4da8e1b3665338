/*
 * Drives the connection notifier through fakes and checks what it leaves behind: its state, the
 * calls to the repository and the tunnel helper, log lines, toasts and alerts. A typical test
 * supplies an active profile, calls connection(), reports a first status and then toggles; the
 * first report matters, because a toggle while the state is still loading is ignored. Connects
 * finish through the event loop, so tests wait with processEventsUntil before checking them. Call
 * lists and logs build up within a test, so tests that loop over cases clear them or count from a
 * baseline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ConnectionTestFixture.h"
#include "core/async/Completer.h"
#include "core/model/Failures.h"
#include "support/FakeTrayManager.h"
#include "support/Gate.h"
#include "support/ProfileValues.h"

namespace velqor::testing {
namespace {

using velqor::testing::awaitGate;

// Filters the captured log down to the notifier's own lines, so output from other loggers cannot
// upset the exact list comparisons.
const QString kConnectionLogger = QStringLiteral("ConnectionNotifier");

// Builds the failure with only a text, which is what the privilege, panic and alert tests depend
// on: the notifier has to judge it by its words.
ConnectionFailure startFailure(const QString& text) {
    return UnexpectedConnectionFailure::ofText(text);
}

bool isError(const AsyncValue<ConnectionStatus>& value) {
    return value.hasError();
}

class ConnectionNotifierTest : public ConnectionTestFixture {};

TEST_F(ConnectionNotifierTest, TheStateFollowsTheCoreAndServiceRunningOnlyWhileConnected) {
    // Nothing has been reported yet, so both the status and the derived running flag must be
    // loading rather than disconnected or false.
    connection();
    EXPECT_TRUE(state().isLoading());
    auto running = holders->subscribe(serviceRunningProvider);
    EXPECT_TRUE(holders->read(serviceRunningProvider).isLoading());

    repository->report(ConnectionStatus::connecting());
    EXPECT_EQ(state().value(), ConnectionStatus::connecting());
    EXPECT_EQ(holders->read(serviceRunningProvider).value(), false);
    repository->report(ConnectionStatus::connected());
    EXPECT_EQ(holders->read(serviceRunningProvider).value(), true);
    // An error on the status stream keeps connected as the readable value, yet the running flag
    // must turn false. The flag therefore cannot be derived from the value alone; it has to look
    // at the error as well.
    repository->statuses->addError(AnyError::of(ErrorKind::grpc, "gone"));
    EXPECT_TRUE(state().hasError());
    EXPECT_EQ(state().value(), ConnectionStatus::connected());  // the last status stays readable
    EXPECT_EQ(holders->read(serviceRunningProvider).value(), false);

    // The stream error adds no info line: only real statuses are logged at this level.
    EXPECT_EQ(lines(kConnectionLogger, LoggerLevel::info),
              QStringList({"connection status: CONNECTING", "connection status: CONNECTED"}));
}

TEST_F(ConnectionNotifierTest, ToggleFromDisconnectedConnectsTheActiveProfile) {
    profiles->add(profile("a"));
    connection();
    repository->report(ConnectionStatus::disconnected());
    runTask(connection().toggleConnection());
    // The connect may still be under way when runTask returns, so the test waits for the recorded
    // call before comparing the list.
    ASSERT_TRUE(processEventsUntil([&] { return !repository->calls.isEmpty(); }));
    EXPECT_EQ(repository->calls, QStringList{"connect a true"});
    EXPECT_EQ(state().value(), ConnectionStatus::connected());
    EXPECT_TRUE(helper->calls.isEmpty());  // not tunnel mode
}

TEST_F(ConnectionNotifierTest, ASecondToggleWhileAConnectRunsIsDropped) {
    profiles->add(profile("a"));
    Completer<void> gate;
    // Holds the first connect open until the gate completes, so the second toggle is sure to meet
    // a running one. The lambda captures the completer by value and the test completes its own
    // copy, so the copies must share their state.
    repository->connectGate = [gate]() -> QCoro::Task<void> { return awaitGate(gate); };
    connection();
    repository->report(ConnectionStatus::disconnected());
    runTask(connection().toggleConnection());
    runTask(connection().toggleConnection());
    // The drop is checked before the gate opens; afterwards the connect could have finished and a
    // second toggle would mean something else.
    EXPECT_TRUE(lines(kConnectionLogger, LoggerLevel::debug)
                    .contains("connect called while another connect/disconnect is still "
                              "running, ignoring"));
    gate.complete();
    ASSERT_TRUE(
        processEventsUntil([&] { return state().value() == ConnectionStatus::connected(); }));
    // Now connecting → connected happened; a toggle while connecting only logs.
    repository->report(ConnectionStatus::connecting());
    runTask(connection().toggleConnection());
    EXPECT_TRUE(
        lines(kConnectionLogger, LoggerLevel::warning).contains("switching status, debounce"));
    // Three toggles ran in all: one connected, one was dropped by the running connect and one by
    // the connecting status. Hence a single connect call.
    EXPECT_EQ(repository->calls.count("connect a true"), 1);
}

TEST_F(ConnectionNotifierTest, ToggleWhileLoadingDoesNothingAndLogsNothing) {
    profiles->add(profile("a"));
    connection();
    runTask(connection().toggleConnection());
    // The condition never holds, so this runs the event loop up to its limit of 20. Without it a
    // connect that was merely queued would go unnoticed and the empty lists would prove nothing.
    processEventsUntil([] { return false; }, 20);
    EXPECT_TRUE(repository->calls.isEmpty());
    EXPECT_TRUE(lines(kConnectionLogger).isEmpty());
}

TEST_F(ConnectionNotifierTest, ToggleInTheErrorStateConnectsEvenAfterConnected) {
    profiles->add(profile("a"));
    connection();
    repository->report(ConnectionStatus::connected());
    // After this the state holds an error and still the value connected. The toggle must go by the
    // error and connect; going by the value would make it disconnect.
    repository->statuses->addError(AnyError::of(ErrorKind::grpc, "gone"));
    runTask(connection().toggleConnection());
    ASSERT_TRUE(processEventsUntil([&] { return repository->calls.contains("connect a true"); }));
    EXPECT_FALSE(repository->calls.contains("disconnect"));
}

TEST_F(ConnectionNotifierTest, ToggleWhileConnectedLowersTheTunnelThenDisconnects) {
    // The exact lists below contain only what the toggle caused, so connectedWith has to leave the
    // recorded calls empty.
    connectedWith(profile("a"));
    runTask(connection().toggleConnection());
    EXPECT_EQ(helper->calls, QStringList{"deactivate"});
    EXPECT_EQ(repository->calls, QStringList{"disconnect"});
    EXPECT_EQ(state().value(), ConnectionStatus::disconnected());
}

TEST_F(ConnectionNotifierTest, WithoutAnActiveProfileNothingConnects) {
    // An empty optional is a loaded answer saying that no profile is active, unlike a profile
    // stream that has not answered or has failed.
    profiles->add(std::nullopt);
    connection();
    repository->report(ConnectionStatus::disconnected());
    runTask(connection().toggleConnection());
    ASSERT_TRUE(processEventsUntil([&] {
        return lines(kConnectionLogger, LoggerLevel::info)
            .contains("no active profile, not connecting");
    }));
    EXPECT_TRUE(repository->calls.isEmpty());
    EXPECT_EQ(state().value(), ConnectionStatus::disconnected());
}

// An active profile that cannot be read (the database refuses the query)
// fails the connect with the reason: an alert and the error state, nothing
// escaping to the event loop.
TEST_F(ConnectionNotifierTest, AnUnreadableActiveProfileFailsTheConnect) {
    connection();
    repository->report(ConnectionStatus::disconnected());
    profiles->addError(
        AnyError::of(ErrorKind::other, "sql: database disk image is malformed (code 11)"));
    // Makes sure the profile provider is already in its error state, so the toggle meets the
    // failed read and not one that is still loading.
    ASSERT_TRUE(holders->read(activeProfileProvider).hasError());
    runTask(connection().toggleConnection());
    ASSERT_TRUE(processEventsUntil([&] { return isError(state()); }));
    EXPECT_TRUE(repository->calls.isEmpty());
    ASSERT_EQ(dialogs().alerts.size(), 1u);
    // The message is optional, so it is asserted before the next line dereferences it.
    ASSERT_TRUE(dialogs().alerts.front().message);
    EXPECT_TRUE(dialogs().alerts.front().message->contains("database disk image is malformed"));
    EXPECT_TRUE(lines(kConnectionLogger, LoggerLevel::warning).contains("error connecting"));
    EXPECT_TRUE(lines("app").isEmpty());  // no "Event loop error"
}

TEST_F(ConnectionNotifierTest, AProfileSwitchWhileConnectedReconnectsOrDisconnects) {
    connectedWith(profile("a"));
    // The profile keeps its id a and changes only its name and content. If edits counted as
    // switches, a reconnect for a would come first in the list compared below.
    profiles->add(
        testing::localProfile("a", "renamed", QStringLiteral("{}")));  // an edit, not a switch
    profiles->add(profile("b"));
    ASSERT_TRUE(processEventsUntil([&] { return !repository->calls.isEmpty(); }));
    EXPECT_EQ(repository->calls, QStringList{"reconnect b true"});
    EXPECT_TRUE(lines(kConnectionLogger, LoggerLevel::info)
                    .contains("active profile changed, reconnecting"));

    // Losing the active profile while connected ends the connection. The wait is for two calls
    // because the earlier reconnect is still in the list.
    profiles->add(std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return repository->calls.size() == 2; }));
    EXPECT_EQ(repository->calls.last(), "disconnect");
    EXPECT_TRUE(
        lines(kConnectionLogger, LoggerLevel::info).contains("no active profile, disconnecting"));
}

TEST_F(ConnectionNotifierTest, AProfileSwitchDoesNothingUnlessConnectedOrFromNone) {
    // Starts from a known absence of a profile, so that the first add is a change from none to a
    // profile and not the first answer of the stream.
    profiles->add(std::nullopt);
    connection();
    repository->report(ConnectionStatus::connected());
    profiles->add(profile("a"));  // none → A while connected: nothing
    repository->report(ConnectionStatus::disconnected());
    profiles->add(profile("b"));  // A → B while disconnected: nothing
    repository->report(ConnectionStatus::connecting());
    // The switch from b to c happens while connecting, which must not reconnect either.
    profiles->add(profile("c"));
    // Gives any queued reconnect the chance to run before the call list is declared empty.
    processEventsUntil([] { return false; }, 20);
    EXPECT_TRUE(repository->calls.isEmpty());
}

TEST_F(ConnectionNotifierTest, TunnelModeWithTheHelperDeclinedConnectsThroughTheSystemProxy) {
    setMode(ServiceMode::tun);
    // The helper is asked before the core connects, so a refusal here needs no disconnect: the
    // mode changes first and the only connect already uses the system proxy.
    helper->ensureAnswer = MacosTunHelper::unavailable;
    profiles->add(profile("a"));
    connection();
    repository->report(ConnectionStatus::disconnected());
    runTask(connection().toggleConnection());
    ASSERT_TRUE(
        processEventsUntil([&] { return state().value() == ConnectionStatus::connected(); }));
    EXPECT_EQ(helper->calls, QStringList{"ensure"});  // no tunnel raised
    // Looks in the stored preferences rather than the provider, which shows that the fallback is
    // saved and not just held in memory.
    EXPECT_EQ(platform.plain->values.value("service-mode"),
              platform::PreferenceValue(QStringLiteral("system-proxy")));
    EXPECT_EQ(recorded.toasts, QStringList{"Full-VPN mode needs your password. Connecting via "
                                           "System-proxy instead."});
    EXPECT_TRUE(lines(kConnectionLogger, LoggerLevel::warning)
                    .contains("elevated TUN helper unavailable (authorization declined?); falling "
                              "back to system-proxy"));
}

TEST_F(ConnectionNotifierTest, TunnelModeRaisesTheTunnelOnTheAppliedMixedPort) {
    setMode(ServiceMode::tun);
    runTask(holders->notifier(ConfigOptions::tunImplementation).update(TunImplementation::gvisor));
    runTask(holders->notifier(ConfigOptions::strictRoute).update(true));
    // The port the core really applied can differ from the configured one, so the fake hands back
    // a distinctive 23456. The expected call "activate 23456 gvisor true" is then this port
    // followed by the tunnel implementation and the strict route flag set above.
    SingboxConfigOption applied;
    applied.mixedPort = 23456;
    repository->applied = applied;
    profiles->add(profile("a"));
    connection();
    repository->report(ConnectionStatus::disconnected());
    runTask(connection().toggleConnection());
    // Two helper calls are expected, ensure before the connect and activate once the applied
    // options are known, so the wait is for both.
    ASSERT_TRUE(processEventsUntil([&] { return helper->calls.size() == 2; }));
    EXPECT_EQ(helper->calls, QStringList({"ensure", "activate 23456 gvisor true"}));
    EXPECT_TRUE(recorded.toasts.isEmpty());
}

TEST_F(ConnectionNotifierTest, ATunnelThatCannotBeRaisedReconnectsThroughTheSystemProxy) {
    setMode(ServiceMode::tun);
    helper->activateAnswer = false;
    profiles->add(profile("a"));
    connection();
    repository->report(ConnectionStatus::disconnected());
    runTask(connection().toggleConnection());
    // The tunnel is raised only after the core has connected. When that fails, the running
    // connection has to be stopped and started again in the new mode, which makes three calls:
    // connect, disconnect, connect.
    ASSERT_TRUE(processEventsUntil([&] { return repository->calls.size() == 3; }));
    EXPECT_EQ(repository->calls, QStringList({"connect a true", "disconnect", "connect a true"}));
    EXPECT_EQ(recorded.toasts,
              QStringList{"Couldn't start full-VPN mode. Connecting via System-proxy "
                          "instead."});
    // The mode setting itself has changed, so later connects will not try the tunnel again until
    // the user selects it.
    EXPECT_EQ(holders->read(ConfigOptions::serviceMode), ServiceMode::systemProxy);
    EXPECT_EQ(state().value(), ConnectionStatus::connected());
}

TEST_F(ConnectionNotifierTest, APrivilegeFailureFallsBackOnlyInTunnelMode) {
    setMode(ServiceMode::tun);
    // Queues a result for the next connect only. The first attempt fails with it, and the attempt
    // after the fallback finds the queue empty and succeeds, which gives two calls.
    repository->connectResults.push_back(tl::unexpected(startFailure("Operation not permitted")));
    profiles->add(profile("a"));
    connection();
    repository->report(ConnectionStatus::disconnected());
    runTask(connection().toggleConnection());
    ASSERT_TRUE(processEventsUntil([&] { return repository->calls.size() == 2; }));
    EXPECT_EQ(recorded.toasts,
              QStringList{"Full-VPN mode needs admin rights on this device. Connecting "
                          "via System-proxy instead."});
    // A failure that the fallback deals with gets a toast and no alert; the alert is for failures
    // that end the attempt.
    EXPECT_TRUE(dialogs().alerts.empty());
    EXPECT_EQ(holders->read(ConfigOptions::serviceMode), ServiceMode::systemProxy);
    ASSERT_TRUE(
        processEventsUntil([&] { return state().value() == ConnectionStatus::connected(); }));

    // The same failure in system-proxy mode is an alert.
    runTask(connection().toggleConnection());
    // The toggle above found the state connected and therefore disconnected. The refusal queued
    // here meets the connect of the next toggle, now in system-proxy mode, where there is nothing
    // left to fall back to.
    repository->connectResults.push_back(tl::unexpected(startFailure("Operation not permitted")));
    runTask(connection().toggleConnection());
    ASSERT_TRUE(processEventsUntil([&] { return isError(state()); }));
    ASSERT_EQ(dialogs().alerts.size(), 1u);
}

// Each way out of the tunnel mode says why in its own warning and toast.
TEST_F(ConnectionNotifierTest, EachTunnelFallBackHasItsWarningAndToast) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString warning;
        QString toast;
        int connects;  // the connect itself and the one after falling back
    };
    // A declined helper is noticed before the core starts, so one connect is enough. The other two
    // ways out are noticed during or after a connect, so a second one follows the fallback.
    const std::vector<Case> cases = {
        {"helper declined", [&] { helper->ensureAnswer = MacosTunHelper::unavailable; },
         "elevated TUN helper unavailable (authorization declined?); falling back to "
         "system-proxy",
         "Full-VPN mode needs your password. Connecting via System-proxy instead.", 1},
        {"tunnel not raised", [&] { helper->activateAnswer = false; },
         "could not raise the desktop tun; falling back to system-proxy",
         "Couldn't start full-VPN mode. Connecting via System-proxy instead.", 2},
        {"privilege refused",
         [&] {
             // The words are in lower case and follow a prefix, so the match has to work inside a
             // longer text.
             repository->connectResults.push_back(
                 tl::unexpected(startFailure("open tun: operation not permitted")));
         },
         "full-VPN (TUN) denied; falling back to system-proxy",
         "Full-VPN mode needs admin rights on this device. Connecting via System-proxy "
         "instead.",
         2},
    };
    profiles->add(profile("a"));
    connection();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases alter these answers, so both return to success before arrange() breaks
        // just the one under test. Calling arrange() any earlier would let these lines undo it.
        helper->ensureAnswer = MacosTunHelper::helperRunning;
        helper->activateAnswer = true;
        // Each case ends in system-proxy mode, so the tunnel mode has to be selected anew or the
        // next case would never reach the helper.
        setMode(ServiceMode::tun);
        repository->report(ConnectionStatus::disconnected());
        // Warnings and calls add up over the cases, so the checks below work from these starting
        // counts. The toasts are simply cleared.
        const auto warningsBefore = lines(kConnectionLogger, LoggerLevel::warning).size();
        recorded.toasts.clear();
        const auto connectsBefore = repository->calls.count("connect a true");
        c.arrange();
        runTask(connection().toggleConnection());
        // The call count alone is not enough, as a call is counted before its outcome is known;
        // the state must have settled on connected too.
        ASSERT_TRUE(processEventsUntil([&] {
            return repository->calls.count("connect a true") == connectsBefore + c.connects &&
                   state().value() == ConnectionStatus::connected();
        }));
        EXPECT_EQ(recorded.toasts, QStringList{c.toast});
        const auto warnings = lines(kConnectionLogger, LoggerLevel::warning).mid(warningsBefore);
        ASSERT_FALSE(warnings.isEmpty());
        // Only the first warning of this case is compared, so further warnings may follow the
        // reason.
        EXPECT_EQ(warnings.first(), c.warning);
        EXPECT_EQ(holders->read(ConfigOptions::serviceMode), ServiceMode::systemProxy);
    }
}

TEST_F(ConnectionNotifierTest, AConnectFailureShowsTheAlertBeforeTheErrorState) {
    // Keeps the alert open until closeAlerts(), which makes the order visible: while it is open
    // the state is plain disconnected, and only closing it lets the error state in.
    dialogs().holdAlerts = true;
    repository->connectResults.push_back(tl::unexpected(startFailure("it broke")));
    profiles->add(profile("a"));
    connection();
    repository->report(ConnectionStatus::disconnected());
    runTask(connection().toggleConnection());
    ASSERT_TRUE(processEventsUntil([&] { return !dialogs().alerts.empty(); }));
    EXPECT_EQ(dialogs().alerts.front().message, QStringLiteral("it broke"));
    EXPECT_FALSE(isError(state()));  // the core already reported its stop
    EXPECT_EQ(state().value(), ConnectionStatus::disconnected());
    dialogs().closeAlerts();
    ASSERT_TRUE(processEventsUntil([&] { return isError(state()); }));
    // The state stores a general error, so the connection failure is recovered from it to show
    // that nothing was lost on the way.
    EXPECT_EQ(Failures::fromAnyError<ConnectionFailure>(*state().error()),
              startFailure("it broke"));
    EXPECT_FALSE(state().error()->stackTrace.isEmpty());
    const auto warnings = lines(kConnectionLogger, LoggerLevel::warning);
    // The count is asserted first because the next lines index into the list. The order is fixed:
    // the general line, then the failure's text.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0], "error connecting");
    EXPECT_EQ(warnings[1], connectionFailureToString(startFailure("it broke")));
    EXPECT_TRUE(reporter->reports.empty());

    // The next status from the core replaces the error, and shows although
    // it equals the one before the error.
    repository->report(ConnectionStatus::disconnected());
    EXPECT_TRUE(state().isData());
    // Trace of the four lines: the first report, the connect starting, the core's stop, and the
    // report after the error. The last two are equal statuses, and the second is logged only
    // because an error came between them.
    EXPECT_EQ(lines(kConnectionLogger, LoggerLevel::info),
              QStringList({"connection status: DISCONNECTED", "connection status: CONNECTING",
                           "connection status: DISCONNECTED", "connection status: DISCONNECTED"}));
}

TEST_F(ConnectionNotifierTest, OnlyALowerCasePanicIsReported) {
    profiles->add(profile("a"));
    connection();
    repository->report(ConnectionStatus::disconnected());
    for (const QString text : {"PANIC: upper", "panic: lower"}) {
        // Each round queues its own failure, so both texts pass through a failing connect and
        // differ only in the case of the word panic.
        repository->connectResults.push_back(tl::unexpected(startFailure(text)));
        runTask(connection().toggleConnection());
        ASSERT_TRUE(processEventsUntil([&] { return isError(state()); }));
        // Replaces the error with a plain status; otherwise the next round's wait would be met at
        // once by the error of this one.
        repository->report(ConnectionStatus::disconnected());
    }
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_TRUE(reporter->reports.front().text.contains("panic: lower"));
}

TEST_F(ConnectionNotifierTest, ADisconnectFailureIsAnErrorStateAndAnAlert) {
    connectedWith(profile("a"));
    repository->disconnectResult = tl::unexpected(startFailure("stuck"));
    runTask(connection().toggleConnection());
    // The error state is there as soon as the toggle returns, while the alert may come later and
    // is waited for.
    EXPECT_TRUE(isError(state()));
    EXPECT_TRUE(lines(kConnectionLogger, LoggerLevel::warning).contains("error disconnecting"));
    ASSERT_TRUE(processEventsUntil([&] { return dialogs().alerts.size() == 1; }));
}

TEST_F(ConnectionNotifierTest, AReconnectFailureIsAnErrorStateAndAnAlert) {
    connectedWith(profile("a"));
    repository->reconnectResult = tl::unexpected(startFailure("no restart"));
    // Calls reconnect directly, without changing the active profile, so the recorded failure comes
    // from this call alone.
    runTask(connection().reconnect(profile("b")));
    EXPECT_TRUE(isError(state()));
    EXPECT_EQ(dialogs().alerts.size(), 1u);
    EXPECT_TRUE(helper->calls.isEmpty());  // no helper on a reconnect
}

TEST_F(ConnectionNotifierTest, AbortDisconnectsOnlyWhenConnectedOrConnecting) {
    connection();
    repository->report(ConnectionStatus::disconnected());
    runTask(connection().abortConnection());
    EXPECT_TRUE(repository->calls.isEmpty());
    // The same call that did nothing while disconnected must now stop the attempt, so the single
    // disconnect below belongs to the second abort.
    repository->report(ConnectionStatus::connecting());
    runTask(connection().abortConnection());
    EXPECT_EQ(repository->calls, QStringList{"disconnect"});
    EXPECT_TRUE(lines(kConnectionLogger, LoggerLevel::debug).contains("aborting connection"));
}

TEST_F(ConnectionNotifierTest, DroppingFromConnectedStraightToDisconnectedLowersTheTunnel) {
    connectedWith(profile("a"));
    // No toggle is involved: the status alone must bring the tunnel down, or it would stay up with
    // no core behind it.
    repository->report(ConnectionStatus::disconnected());
    ASSERT_TRUE(processEventsUntil([&] { return helper->calls == QStringList{"deactivate"}; }));
}

// Stop's answer (the facade's own stopped status) may overtake the status
// stream's disconnecting: the holder then shows no stale disconnecting and
// lowers the tunnel once, not again on the drop to disconnected.
TEST_F(ConnectionNotifierTest, StaleStatusesAfterItsOwnStopChangeNothing) {
    const std::vector<ConnectionStatus> inStreamOrder{ConnectionStatus::disconnecting(),
                                                      ConnectionStatus::disconnected()};
    const std::vector<ConnectionStatus> answerFirst{ConnectionStatus::disconnected()};
    // The first pass delivers disconnecting and disconnected in order and nothing later. The
    // second delivers disconnected at once and then both statuses late, the first of which is
    // stale by then.
    for (const auto& [early, late] : {std::pair(inStreamOrder, std::vector<ConnectionStatus>{}),
                                      std::pair(answerFirst, inStreamOrder)}) {
        // The number of early statuses, 2 or 1, tells the passes apart in a failure message.
        SCOPED_TRACE(early.size());
        helper->calls.clear();
        repository->disconnectStatuses = early;
        repository->lateDisconnectStatuses = late;
        connectedWith(profile("a"));
        std::vector<ConnectionStatus> seen;
        auto& holder = connection();
        // Records only data states, so a loading or error state in between cannot distort the
        // count or be dereferenced without a value.
        const auto watch = QObject::connect(&holder, &NotifierBase::stateChanged, [&] {
            if (state().isData()) {
                seen.push_back(*state().value());
            }
        });
        runTask(holder.toggleConnection());
        // Queued after the late statuses: once it has run, they have arrived.
        bool delivered = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(processEventsUntil([&] { return delivered; }));
        // The slot writes to seen by reference, and seen ends with this pass, so the link must be
        // cut before the next one begins.
        QObject::disconnect(watch);
        EXPECT_EQ(seen.back(), ConnectionStatus::disconnected());
        // Disconnecting may show once when it arrives in order and not at all when the stop's
        // answer came first.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), ConnectionStatus::disconnecting()),
                  early == inStreamOrder ? 1 : 0);
        EXPECT_EQ(helper->calls, QStringList{"deactivate"});
    }
}

TEST_F(ConnectionNotifierTest, ACoreRestartSignalFollowsTheStatusAnew) {
    connection();
    auto signal = holders->subscribe(coreRestartSignalProvider);
    repository->report(ConnectionStatus::connected());
    holders->notifier(coreRestartSignalProvider).restart();
    // One watch from the first build and one from the restart: the notifier must subscribe again,
    // since the old status stream belongs to the core before the restart.
    EXPECT_EQ(repository->statusWatches, 2);
    EXPECT_EQ(state().value(), ConnectionStatus::connected());
}

TEST_F(ConnectionNotifierTest, AStatusHandedOnAgainIsShownOnce) {
    connection();
    auto signal = holders->subscribe(coreRestartSignalProvider);
    const auto failed = ConnectionStatus::disconnected(startFailure("it broke"));
    // Each set-up and each restarted status call hands on the current status
    // again; a rebuild replays it.
    repository->report(ConnectionStatus::disconnected());
    repository->report(ConnectionStatus::disconnected());
    holders->notifier(coreRestartSignalProvider).restart();
    repository->report(ConnectionStatus::disconnected());
    repository->report(ConnectionStatus::connecting());
    repository->report(ConnectionStatus::connecting());
    repository->report(failed);
    repository->report(failed);
    // A plain disconnected differs from one with a failure, so this is a new status and gets its
    // own line. Eight reports in all thus shrink to the four lines expected below.
    repository->report(ConnectionStatus::disconnected());

    EXPECT_EQ(repository->statusWatches, 2);
    EXPECT_EQ(state().value(), ConnectionStatus::disconnected());
    EXPECT_EQ(
        lines(kConnectionLogger, LoggerLevel::info),
        QStringList({"connection status: DISCONNECTED", "connection status: CONNECTING",
                     "connection status: " + failed.format(), "connection status: DISCONNECTED"}));
}

TEST(ConnectionNotifierPrivilege, PrivilegeFailuresAreFoundByKindOrWords) {
    struct Case {
        ConnectionFailure failure;
        bool expected;
    };
    // MissingVpnPermission matches by its kind although it has no message. The text rows match by
    // words whatever their case, as in "Permission Denied", and the last two rows show that other
    // failures do not trigger the fallback.
    const std::vector<Case> cases{
        {MissingVpnPermission{}, true},
        {startFailure("listen tun: Permission Denied"), true},
        {startFailure("Operation not permitted"), true},
        {startFailure("needs CAP_NET_ADMIN"), true},
        {startFailure("must be run as root"), true},
        {startFailure("are you root?"), true},
        {startFailure("missing privilege"), true},
        {startFailure("address already in use"), false},
        {MissingWarpLicense{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConnectionNotifier::isPrivilegeFailure(c.failure), c.expected)
            << connectionFailureToString(c.failure).toStdString();
    }
}

// The core dropping the connection on its own (its engine died and could
// not be started again) is told: a toast with the reason and the tray's
// notification. A disconnect the user asked for, or a failed connect, is not.
TEST_F(ConnectionNotifierTest, ALostConnectionIsToldByToastAndTray) {
    auto tray = std::make_shared<FakeTrayManager>();
    // Published before connection() is called, so the notifier finds this tray when it comes to
    // send a message.
    platform.registry.publish<platform::TrayManager>(tray);
    // The text has a leading "startService - " which the expected toast leaves out: the user sees
    // only the reason behind it.
    const auto died = ConnectionStatus::disconnected(
        startFailure(QStringLiteral("startService - v2ray exited (signal Killed)")));
    struct Case {
        const char* name;
        std::vector<ConnectionStatus> statuses;
        QStringList toasts;
    };
    // Only a direct step from connected to a disconnected status with a failure is told. The other
    // rows each lack one part of that: the failure, or connected as the status just before.
    const std::vector<Case> cases = {
        {"the engine died",
         {ConnectionStatus::connected(), died},
         {"Connection lost: v2ray exited (signal Killed)"}},
        {"the user disconnected",
         {ConnectionStatus::connected(), ConnectionStatus::disconnecting(),
          ConnectionStatus::disconnected()},
         {}},
        {"stopped without a failure",
         {ConnectionStatus::connected(), ConnectionStatus::disconnected()},
         {}},
        {"a connect that failed", {ConnectionStatus::connecting(), died}, {}},
    };
    connection();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings each case to the same starting status. The clearing comes after it, so that
        // anything this report causes does not count towards the case.
        repository->report(ConnectionStatus::disconnected());
        recorded.toasts.clear();
        tray->calls.clear();
        for (const auto& status : c.statuses) {
            repository->report(status);
        }
        // Three of the cases expect silence, so there is no event to wait for; the loop runs to
        // its limit to let a late toast or tray message appear.
        processEventsUntil([] { return false; }, 20);
        EXPECT_EQ(recorded.toasts, c.toasts);
        QStringList messages;
        for (const auto& toast : c.toasts) {
            // The tray must repeat the toast word for word, so its expected calls are derived from
            // the toasts, and a case without toasts expects an untouched tray.
            messages << QStringLiteral("message ") + toast;
        }
        EXPECT_EQ(tray->calls, messages);
        // The label stays "Tap to connect": a failure inside disconnected.
        EXPECT_TRUE(state().value()->is<ConnectionStatus::Disconnected>());
    }
}

}  // namespace
}  // namespace velqor::testing
