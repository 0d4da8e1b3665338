#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <stdexcept>
#include <vector>

#include "core/async/Completer.h"
#include "core/model/Failures.h"
#include "features/log/model/LogFailure.h"
#include "utils/AsyncMutation.h"
#include "utils/MutationTracker.h"

namespace velqor {
namespace {

// Reactions a view would install, recording what they were called with.
struct Reactions {
    std::vector<QString> calls;
    MutationTracker::FailureReaction failure(const QString& who) {
        return [this, who](const AnyError& error) { calls.push_back(who + ":" + error.text); };
    }
    MutationTracker::SuccessReaction success() {
        return [this] { calls.push_back(QStringLiteral("success")); };
    }
};

// One pass of the event loop: the end of the frame.
void runOnePass() {
    QCoreApplication::processEvents();
}

TEST(AsyncMutation, TextFormsAndEquality) {
    AnyError error = AnyError::of(ErrorKind::other, QStringLiteral("boom"));
    EXPECT_EQ(AsyncMutation::idle().toString(), QStringLiteral("AsyncMutation.idle()"));
    EXPECT_EQ(AsyncMutation::inProgress().toString(), QStringLiteral("AsyncMutation.inProgress()"));
    EXPECT_EQ(AsyncMutation::success().toString(), QStringLiteral("AsyncMutation.success()"));
    EXPECT_EQ(AsyncMutation::fail(error, QStringLiteral("#0 tile")).toString(),
              QStringLiteral("AsyncMutation.fail(error: boom, stackTrace: #0 tile)"));

    EXPECT_EQ(AsyncMutation::fail(error, "#0"), AsyncMutation::fail(error, "#0"));
    EXPECT_NE(AsyncMutation::fail(error, "#0"), AsyncMutation::fail(error, "#1"));
    EXPECT_NE(AsyncMutation::fail(error, "#0"),
              AsyncMutation::fail(AnyError::of(ErrorKind::other, "other"), "#0"));
    EXPECT_NE(AsyncMutation::idle(), AsyncMutation::success());
}

TEST(MutationTracker, NeverMutatedStaysIdleAndCallsNothing) {
    Reactions reactions;
    MutationTracker tracker(reactions.failure("first"), reactions.success());
    runOnePass();
    tracker.setOnFailure(reactions.failure("second"));
    runOnePass();
    EXPECT_EQ(tracker.state(), AsyncMutation::idle());
    EXPECT_EQ(tracker.stateName(), QStringLiteral("idle"));
    EXPECT_TRUE(reactions.calls.empty());
}

TEST(MutationTracker, AFailureIsReportedOnceAfterTheFrame) {
    Reactions reactions;
    MutationTracker tracker(reactions.failure("toast"), reactions.success());
    QSignalSpy changes(&tracker, &MutationTracker::stateChanged);
    Completer<int> pending;
    tracker.mutate(pending.future());
    EXPECT_EQ(tracker.state(), AsyncMutation::inProgress());
    EXPECT_TRUE(tracker.isInProgress());

    // A failure comes as what the result throws: here a profile update's failure.
    const LogFailure failure = LogUnexpectedFailure{};
    pending.completeError(std::make_exception_ptr(TypedFailureException<LogFailure>(failure)));

    ASSERT_NE(tracker.state().failure(), nullptr);
    EXPECT_EQ(Failures::fromAnyError<LogFailure>(tracker.state().failure()->error), failure);
    EXPECT_FALSE(tracker.state().failure()->stackTrace.isEmpty());
    EXPECT_EQ(tracker.stateName(), QStringLiteral("fail"));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(reactions.calls.empty());  // not within the frame that saw it

    runOnePass();
    runOnePass();
    EXPECT_EQ(reactions.calls,
              (std::vector<QString>{"toast:LogFailure.unexpected(error: null, stackTrace: null)"}));
}

TEST(MutationTracker, ANewFailureReactionWhileFailedIsCalledOnceMore) {
    Reactions reactions;
    MutationTracker tracker(reactions.failure("first"));
    Completer<void> pending;
    tracker.mutate(pending.future());
    pending.completeError(std::runtime_error("refused"));
    runOnePass();
    ASSERT_EQ(reactions.calls, (std::vector<QString>{"first:refused"}));

    tracker.setOnFailure(reactions.failure("second"));
    runOnePass();
    runOnePass();
    EXPECT_EQ(reactions.calls, (std::vector<QString>{"first:refused", "second:refused"}));
}

TEST(MutationTracker, ASuccessCallsTheSuccessReactionOnce) {
    Reactions reactions;
    MutationTracker tracker(reactions.failure("toast"), reactions.success());
    Completer<int> pending;
    tracker.mutate(pending.future());
    pending.complete(1);
    EXPECT_EQ(tracker.state(), AsyncMutation::success());
    EXPECT_TRUE(reactions.calls.empty());
    runOnePass();
    runOnePass();
    EXPECT_EQ(reactions.calls, (std::vector<QString>{"success"}));
}

TEST(MutationTracker, OnlyTheLatestResultIsReported) {
    Reactions reactions;
    MutationTracker tracker(reactions.failure("toast"), reactions.success());
    QSignalSpy changes(&tracker, &MutationTracker::stateChanged);
    Completer<int> first;
    Completer<int> second;
    tracker.mutate(first.future());
    tracker.mutate(second.future());
    EXPECT_EQ(tracker.state(), AsyncMutation::inProgress());

    first.completeError(std::runtime_error("first failed"));
    runOnePass();
    EXPECT_EQ(tracker.state(), AsyncMutation::inProgress());
    EXPECT_TRUE(reactions.calls.empty());

    second.complete(2);
    runOnePass();
    EXPECT_EQ(tracker.state(), AsyncMutation::success());
    EXPECT_EQ(reactions.calls, (std::vector<QString>{"success"}));
    EXPECT_EQ(changes.count(), 2);  // inProgress once, then success
}

TEST(MutationTracker, MutatingAgainAfterAnOutcomeShowsProgressThenTheNewOutcome) {
    Reactions reactions;
    MutationTracker tracker(reactions.failure("toast"), reactions.success());
    Completer<int> first;
    tracker.mutate(first.future());
    first.completeError(std::runtime_error("offline"));
    runOnePass();

    Completer<int> retry;
    tracker.mutate(retry.future());
    EXPECT_EQ(tracker.state(), AsyncMutation::inProgress());
    runOnePass();
    retry.completeError(std::runtime_error("offline"));
    runOnePass();
    EXPECT_EQ(reactions.calls, (std::vector<QString>{"toast:offline", "toast:offline"}));
}

}  // namespace
}  // namespace velqor
