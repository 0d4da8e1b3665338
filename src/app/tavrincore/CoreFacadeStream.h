#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "core/async/Stream.h"
#include "core/async/Subscription.h"

namespace velqor {

// A stream of the core facade that does nothing until it is listened to. Its
// work starts on the next turn of the event loop after the first listener
// came (so no item arrives inside listen()), and stops when the last listener
// leaves: everything the work holds is cancelled and the stream ends.
template <class T>
class CoreFacadeStream {
  public:
    // The producing side of one stream.
    class Run {
      public:
        // Whether anyone may still receive what the work produces.
        bool active() const { return !stopped_ && !out_.expired(); }

        void add(const T& item) {
            if (auto out = live()) {
                out->add(item);
            }
        }
        void addError(const AnyError& error) {
            if (auto out = live()) {
                out->addError(error);
            }
        }
        void close() {
            if (auto out = live()) {
                out->close();
            }
        }
        // Keeps `subscription` until the stream stops (ends it at once when
        // it already has).
        void hold(Subscription subscription) {
            if (!stopped_) {
                held_.push_back(std::move(subscription));
            }
        }

      private:
        friend class CoreFacadeStream;

        std::shared_ptr<Stream<T>> live() const { return stopped_ ? nullptr : out_.lock(); }
        void stop() {
            stopped_ = true;
            auto held = std::move(held_);
            held.clear();
        }

        std::weak_ptr<Stream<T>> out_;
        std::vector<Subscription> held_;
        bool stopped_ = false;
    };

    using OnListen = std::function<void(std::shared_ptr<Run>)>;

    // `onListen` runs with `context` (not at all when it is gone by then).
    static StreamPtr<T> create(QObject* context, OnListen onListen) {
        auto out = Stream<T>::create();
        auto run = std::make_shared<Run>();
        run->out_ = out;
        QPointer<QObject> target(context);
        QObject::connect(
            out.get(), &StreamBase::listenerCountChanged, out.get(),
            [run, target, onListen = std::move(onListen), started = false](int count) mutable {
                if (count > 0 && !started) {
                    started = true;
                    if (target) {
                        QMetaObject::invokeMethod(
                            target.data(),
                            [run, onListen] {
                                if (!run->stopped_) {
                                    onListen(run);
                                }
                            },
                            Qt::QueuedConnection);
                    }
                } else if (count == 0 && started && !run->stopped_) {
                    auto out = run->out_.lock();
                    run->stop();
                    if (out) {
                        out->close();
                    }
                }
            });
        return out;
    }
};

}  // namespace velqor
