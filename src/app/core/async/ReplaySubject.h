#pragma once

#include <optional>

#include "core/async/Stream.h"

namespace velqor {

// A Stream<T> that remembers its latest item: a listener that starts late
// first gets that item (synchronously, inside listen()), then everything
// that follows. Errors are not replayed.
template <class T>
class ReplaySubject : public Stream<T> {
  public:
    static std::shared_ptr<ReplaySubject> create() {
        return std::shared_ptr<ReplaySubject>(new ReplaySubject());
    }
    static std::shared_ptr<ReplaySubject> seeded(T item) {
        auto subject = create();
        subject->add(std::move(item));
        return subject;
    }

    // The latest item, if any came.
    const std::optional<T>& value() const { return latest_; }

  protected:
    using typename Stream<T>::Listener;

    ReplaySubject() = default;

    void remember(const T& item) override { latest_ = item; }
    // A listener that adds another item while this one is handed out makes
    // the later listeners get the newer item, the one kept.
    const T& keep(T&& item) override {
        latest_ = std::move(item);
        return *latest_;
    }
    void replayTo(Listener& listener) override {
        if (latest_ && listener.onData) {
            Stream<T>::call([&] { listener.onData(*latest_); });
        }
    }

  private:
    std::optional<T> latest_;
};

}  // namespace velqor
