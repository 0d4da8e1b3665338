/*
 * Checks in which order and on which thread stream events reach their listeners, and when delivery
 * stops. Listening lasts as long as the returned subscription, so the tests keep it in a variable
 * even where they do not use it again. Adding delivers at once, while events posted from another
 * thread wait for the event loop of the stream's own thread. A replaying subject also hands its
 * latest value to a new listener.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/async/ReplaySubject.h"
#include "core/async/Stream.h"
#include "core/error/UncaughtErrorHandler.h"
#include "support/EventLoop.h"

using velqor::AnyError;
using velqor::ReplaySubject;
using velqor::Stream;

namespace {

// Everything a listener saw, in order: "1", "error:x", "done".
struct EventRecorder {
    std::vector<QString> events;
    // The callbacks capture this, so the recorder must stay in place and outlive the subscription;
    // the tests declare it first, so it is destroyed last.
    velqor::Subscription listenTo(Stream<int>& stream) {
        return stream.listen([this](const int& v) { events.push_back(QString::number(v)); },
                             [this](const AnyError& e) { events.push_back("error:" + e.text); },
                             [this] { events.push_back("done"); });
    }
};

AnyError error(const QString& text) {
    AnyError e;
    e.text = text;
    return e;
}

}  // namespace

TEST(Stream, AnErrorDoesNotEndTheStreamOnlyCloseDoes) {
    auto stream = Stream<int>::create();
    EventRecorder seen;
    auto subscription = seen.listenTo(*stream);

    stream->add(1);
    stream->addError(error("x"));
    stream->add(2);
    EXPECT_FALSE(stream->isClosed());
    stream->close();
    // Ignored because the stream is closed: the record ends with "done" and has no "3".
    stream->add(3);
    EXPECT_EQ(seen.events, (std::vector<QString>{"1", "error:x", "2", "done"}));

    EventRecorder late;
    auto lateSubscription = late.listenTo(*stream);
    EXPECT_EQ(late.events, (std::vector<QString>{"done"})) << "a listener after the end is told so";
}

TEST(Stream, DroppingTheSubscriptionStopsListening) {
    auto stream = Stream<int>::create();
    EventRecorder seen;
    // Optional, so that reset() can destroy the subscription in the middle of the test.
    std::optional<velqor::Subscription> subscription = seen.listenTo(*stream);
    EXPECT_EQ(stream->listenerCount(), 1);
    stream->add(1);
    subscription.reset();
    EXPECT_EQ(stream->listenerCount(), 0);
    stream->add(2);
    EXPECT_EQ(seen.events, (std::vector<QString>{"1"}));
}

TEST(Stream, AListenerRemovedDuringDeliveryGetsNothingMore) {
    auto stream = Stream<int>::create();
    std::vector<int> second;
    // Declared before the first listener, which cancels it through a reference.
    velqor::Subscription secondSubscription;
    auto first = stream->listen([&](const int&) { secondSubscription.cancel(); });
    secondSubscription = stream->listen([&](const int& v) { second.push_back(v); });
    // The first listener runs before the second and cancels it in mid-delivery, so the second
    // misses even the item under way.
    stream->add(1);
    EXPECT_TRUE(second.empty());
}

TEST(Stream, AThrowingListenerGoesToTheHandlerAndOthersStillGetTheItem) {
    std::optional<QString> reported;
    velqor::UncaughtErrorHandler::set(
        [&](const AnyError& e, const QString&) { reported = e.text; });
    auto stream = Stream<int>::create();
    std::vector<int> other;
    auto bad = stream->listen([](const int&) { throw std::runtime_error("listener broke"); });
    auto good = stream->listen([&](const int& v) { other.push_back(v); });
    stream->add(5);
    // The handler refers to a local variable, so it must be removed before that goes out of scope.
    velqor::UncaughtErrorHandler::set({});
    EXPECT_EQ(reported, QStringLiteral("listener broke"));
    EXPECT_EQ(other, (std::vector<int>{5}));
}

TEST(Stream, ItemsPostedFromAnotherThreadArriveOnTheStreamsThread) {
    auto stream = Stream<int>::create();
    std::vector<int> items;
    std::vector<QThread*> threads;
    bool done = false;
    auto subscription = stream->listen(
        [&](const int& v) {
            items.push_back(v);
            threads.push_back(QThread::currentThread());
        },
        {}, [&] { done = true; });

    // The raw pointer stays valid because wait() returns only when the worker has finished, and
    // the stream is still held here.
    auto* worker = QThread::create([raw = stream.get()] {
        raw->post(1);
        raw->post(2);
        raw->postClose();
    });
    worker->start();
    worker->wait();
    delete worker;
    // Waiting blocked this thread without turning its event loop, so the posted events are still
    // queued.
    EXPECT_TRUE(items.empty()) << "nothing is delivered on the worker thread";
    // done is set by the posted close, which comes after both items, so by then they have arrived.
    ASSERT_TRUE(velqor::testing::processEventsUntil([&] { return done; }));
    EXPECT_EQ(items, (std::vector<int>{1, 2}));
    for (auto* thread : threads) {
        EXPECT_EQ(thread, QThread::currentThread());
    }
}

TEST(ReplaySubject, ALateListenerFirstGetsTheLatestValue) {
    auto subject = ReplaySubject<int>::create();
    EventRecorder early;
    auto earlySubscription = early.listenTo(*subject);
    subject->add(1);
    subject->add(2);

    EventRecorder late;
    auto lateSubscription = late.listenTo(*subject);
    // Of 1 and 2 only the latest is replayed, and it comes during listenTo(), before a new item is
    // added.
    EXPECT_EQ(late.events, (std::vector<QString>{"2"}));
    subject->add(3);
    EXPECT_EQ(late.events, (std::vector<QString>{"2", "3"}));
    EXPECT_EQ(early.events, (std::vector<QString>{"1", "2", "3"}));
    EXPECT_EQ(subject->value(), 3);

    EventRecorder fresh;
    auto emptySubject = ReplaySubject<int>::create();
    auto freshSubscription = fresh.listenTo(*emptySubject);
    EXPECT_TRUE(fresh.events.empty()) << "nothing to replay yet";
}
