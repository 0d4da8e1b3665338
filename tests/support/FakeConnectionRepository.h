/*
 * Stands in for the connection repository by recording calls, returning preset results and pushing
 * statuses into one shared subject. The operations return deferred work: a call is recorded, and
 * its result picked, when that work is run and not when the method is called. Tests set the public
 * fields beforehand and can also push a status themselves with report().
 */
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/async/ReplaySubject.h"
#include "features/connection/data/ConnectionRepository.h"

namespace velqor::testing {

// A connection repository that plays the core: connect reports connecting,
// then connected (or disconnected when the set result is a failure), and
// disconnect reports `disconnectStatuses` (disconnecting, then disconnected),
// each before the call returns, and then `lateDisconnectStatuses` on the next
// turn of the event loop. Every call is recorded as a line ("connect p1
// true").
class FakeConnectionRepository : public ConnectionRepository {
  public:
    using Outcome = Result<void, ConnectionFailure>;

    // The same subject goes to every watcher, so a status reported here reaches them all.
    std::shared_ptr<ReplaySubject<ConnectionStatus>> statuses =
        ReplaySubject<ConnectionStatus>::create();
    QStringList calls;
    // Results of the next connects, oldest first; success when empty.
    std::deque<Outcome> connectResults;
    // Success by default. The statuses are reported whatever this holds, so a failing disconnect
    // that should stay connected needs disconnectStatuses changed too.
    Outcome disconnectResult;
    std::vector<ConnectionStatus> disconnectStatuses{ConnectionStatus::disconnecting(),
                                                     ConnectionStatus::disconnected()};
    // Posted to the application's event loop, so they arrive only once the test runs it.
    std::vector<ConnectionStatus> lateDisconnectStatuses;
    Outcome reconnectResult;
    // Set by the test alone; applyConfigOption() records its call but leaves this untouched.
    std::optional<SingboxConfigOption> applied;
    // When set, a connect waits for it before it reports anything.
    std::function<QCoro::Task<void>()> connectGate;
    int statusWatches = 0;

    void report(const ConnectionStatus& status) { statuses->add(status); }

    DeferredResult<void, ConnectionFailure> setup() override {
        return [this] {
            calls << "setup";
            return ready(Outcome());
        };
    }
    DeferredResult<void, ConnectionFailure> applyConfigOption(ProfileEntity profile) override {
        // The profile is copied into the work, which may run after the caller's own is gone.
        // `this` is not kept alive, so the repository must outlive the work.
        return [this, profile] {
            calls << "apply " + profile.id();
            return ready(Outcome());
        };
    }
    DeferredResult<void, ConnectionFailure> connect(ProfileEntity profile,
                                                    bool disableMemoryLimit) override {
        return [this, profile, disableMemoryLimit] {
            // Recorded before the gate is awaited, so a test can see the call while the connect is
            // still held up.
            calls << QStringLiteral("connect %1 %2")
                         .arg(profile.id(), disableMemoryLimit ? "true" : "false");
            Outcome outcome;
            // Each run uses up one result: with a single failure queued, the first connect fails
            // and the second succeeds.
            if (!connectResults.empty()) {
                outcome = connectResults.front();
                connectResults.pop_front();
            }
            return runConnect(this, outcome);
        };
    }
    DeferredResult<void, ConnectionFailure> reconnect(ProfileEntity profile,
                                                      bool disableMemoryLimit) override {
        return [this, profile, disableMemoryLimit] {
            calls << QStringLiteral("reconnect %1 %2")
                         .arg(profile.id(), disableMemoryLimit ? "true" : "false");
            // Unlike connect, this reports no status; a test that needs one calls report().
            return ready(reconnectResult);
        };
    }
    DeferredResult<void, ConnectionFailure> disconnect() override {
        return [this] {
            calls << "disconnect";
            for (const auto& status : disconnectStatuses) {
                report(status);
            }
            if (!lateDisconnectStatuses.empty()) {
                // The lambda owns copies of the subject pointer and the list, so it stays valid if
                // the repository is destroyed, or the list changed, before the loop gets to it.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [statuses = statuses, late = lateDisconnectStatuses] {
                        for (const auto& status : late) {
                            statuses->add(status);
                        }
                    },
                    Qt::QueuedConnection);
            }
            return ready(disconnectResult);
        };
    }
    StreamPtr<ConnectionStatus> watchConnectionStatus() override {
        ++statusWatches;
        return statuses;
    }
    std::optional<SingboxConfigOption> appliedConfigOption() const override { return applied; }

  private:
    // Wraps a value in a task that finishes without suspending.
    static QCoro::Task<Outcome> ready(Outcome outcome) { co_return outcome; }

    // The outcome is taken by value so that the coroutine keeps its own copy across the wait.
    // `self` is a plain pointer and must stay valid until the gate opens.
    static QCoro::Task<Outcome> runConnect(FakeConnectionRepository* self, Outcome outcome) {
        if (self->connectGate) {
            co_await self->connectGate();
        }
        self->report(ConnectionStatus::connecting());
        self->report(outcome ? ConnectionStatus::connected() : ConnectionStatus::disconnected());
        co_return outcome;
    }
};

}  // namespace velqor::testing
