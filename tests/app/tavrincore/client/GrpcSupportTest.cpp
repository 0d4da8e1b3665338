#include "tavrincore/client/GrpcSupport.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

#include "support/EventLoop.h"

namespace velqor {
namespace {

using testing::processEventsUntil;

// Counts how often it is let go of away from the UI thread.
struct Held {
    Held(std::atomic<int>* elsewhere, QThread* ui) : elsewhere(elsewhere), ui(ui) {}
    ~Held() {
        if (QThread::currentThread() != ui) {
            ++*elsewhere;
        }
    }
    std::atomic<int>* elsewhere;
    QThread* ui;
};

// A completion callback hands the last reference to its channel to the UI
// thread, and releasing that channel on the gRPC thread would free the queue
// that thread polls. Whichever thread lets go of the posted call last, what
// the work holds goes on the UI thread. Many posts, from another thread,
// while the UI thread runs them: the race is narrow.
TEST(GrpcSupportTest, PostedWorkIsDestroyedOnTheUiThread) {
    constexpr int kPosts = 20000;
    std::atomic<int> elsewhere{0};
    std::atomic<int> ran{0};
    QThread* ui = QThread::currentThread();
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i) {
            auto held = std::make_shared<Held>(&elsewhere, ui);
            GrpcSupport::postToUi([held = std::move(held), &ran] { ++ran; });
        }
    });
    EXPECT_TRUE(processEventsUntil([&] { return ran == kPosts; }, 30000)) << ran;
    poster.join();
    EXPECT_EQ(elsewhere, 0);
}

}  // namespace
}  // namespace velqor
