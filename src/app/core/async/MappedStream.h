#pragma once

#include <functional>
#include <memory>

#include "core/async/Stream.h"
#include "core/async/Subscription.h"

namespace velqor {

// A stream that hands on every item of a source stream through a function,
// synchronously (an item reaches the listeners of this stream while the
// source is still delivering it). Errors and the end pass through unchanged.
// The source is listened to from this stream's first listener on, for as
// long as this stream lives.
template <class S, class T>
class MappedStream : public Stream<T> {
  public:
    static StreamPtr<T> of(StreamPtr<S> source, std::function<T(const S&)> map) {
        std::shared_ptr<MappedStream> out(new MappedStream());
        out->self_ = out;
        out->source_ = std::move(source);
        out->map_ = std::move(map);
        MappedStream* raw = out.get();
        QObject::connect(raw, &StreamBase::listenerCountChanged, raw, [raw](int count) {
            if (count > 0 && !raw->started_) {
                raw->start();
            }
        });
        return out;
    }

  private:
    MappedStream() = default;

    void start() {
        started_ = true;
        std::weak_ptr<MappedStream> weak = self_;
        auto map = map_;
        subscription_ = source_->listen(
            [weak, map](const S& item) {
                if (auto live = weak.lock()) {
                    live->add(map(item));
                }
            },
            [weak](const AnyError& error) {
                if (auto live = weak.lock()) {
                    live->addError(error);
                }
            },
            [weak] {
                if (auto live = weak.lock()) {
                    live->close();
                }
            });
    }

    std::weak_ptr<MappedStream> self_;
    StreamPtr<S> source_;
    std::function<T(const S&)> map_;
    Subscription subscription_;
    bool started_ = false;
};

}  // namespace velqor
