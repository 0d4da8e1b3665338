#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace velqor {

// Awaiter of blocking work (large file reads, the flush to disk behind an
// atomic replace) run on Qt's global thread pool, so that the awaiting
// thread's event loop goes on meanwhile; the coroutine resumes on its own
// thread with what the work answered (an exception it threw is thrown
// there).
//
// The work gets only values: it owns or copies everything it uses (implicitly
// shared Qt values copy safely), touches no QObject of another thread and
// nothing the awaiting thread changes meanwhile. The work and its captures
// are destroyed on the awaiting thread, with the awaiter. When that thread's
// event loop ends first, the coroutine is never resumed.
//
// Build the work as a named local and move it in: with GCC 12 a lambda
// temporary handed to a coroutine inside a co_await is destroyed twice.
//
//     auto read = [path] { return readFile(path); };
//     auto content = co_await runOffThread(std::move(read));
template <typename F>
class OffThreadCall {
  public:
    using Result = std::invoke_result_t<F&>;
    static_assert(!std::is_void_v<Result>, "off-thread work answers a value");

    explicit OffThreadCall(F work) : work_(std::move(work)) {}
    // Moved only before it is awaited (the compiler may move the awaiter
    // into the coroutine's frame).
    OffThreadCall(OffThreadCall&&) noexcept(std::is_nothrow_move_constructible_v<F>) = default;
    OffThreadCall(const OffThreadCall&) = delete;
    OffThreadCall& operator=(const OffThreadCall&) = delete;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) {
        // Created on the awaiting thread, so the resumption is queued there.
        auto* receiver = new QObject();
        QThreadPool::globalInstance()->start([this, handle, receiver] {
            // The awaiting coroutine stays suspended until the call below is
            // delivered, so only this thread touches the awaiter meanwhile;
            // posting the call publishes what it wrote.
            try {
                result_.emplace(work_());
            } catch (...) {
                error_ = std::current_exception();
            }
            QMetaObject::invokeMethod(
                receiver,
                [receiver, handle] {
                    receiver->deleteLater();
                    handle.resume();
                },
                Qt::QueuedConnection);
        });
    }

    Result await_resume() {
        if (error_) {
            std::rethrow_exception(error_);
        }
        return std::move(*result_);
    }

  private:
    F work_;
    std::optional<Result> result_;
    std::exception_ptr error_;
};

// The awaiter of `work` on the thread pool (see OffThreadCall).
template <typename F>
OffThreadCall<F> runOffThread(F work) {
    return OffThreadCall<F>(std::move(work));
}

}  // namespace velqor
