#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace velqor {

// A reusable single-flight guard: while one action runs, further runs are
// turned away (their busy handler is called instead).
class SingleCall {
  public:
    using Action = std::function<QCoro::Task<void>()>;

    bool busy() const { return *busy_; }

    // If busy, calls `onBusy` and returns at once; else marks busy, runs and
    // awaits `action`, and clears busy again (also when `action` throws,
    // whose error then passes on to the caller).
    QCoro::Task<void> run(Action action, std::function<void()> onBusy = {}) {
        return runGuarded(busy_, std::move(action), std::move(onBusy));
    }

  private:
    static QCoro::Task<void> runGuarded(std::shared_ptr<bool> busy, Action action,
                                        std::function<void()> onBusy) {
        if (*busy) {
            if (onBusy) {
                onBusy();
            }
            co_return;
        }
        *busy = true;
        const Release release{busy};
        co_await action();
    }

    struct Release {
        std::shared_ptr<bool> busy;
        ~Release() { *busy = false; }
    };

    std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};

}  // namespace velqor
