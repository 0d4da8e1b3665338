#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include <tl/expected.hpp>
#include "core/async/ReplaySubject.h"
#include "core/async/Stream.h"
#include "core/async/Subscription.h"
#include "core/error/AnyError.h"

namespace velqor {

// A stream of the source's items turned by `map` (whose error becomes a
// stream error), handing on only values that differ from the last one handed
// on. Errors pass through. The source is listened to for as long as the
// result lives; the last value is replayed to a late listener.
template <class S, class T>
class DistinctStream {
  public:
    using Map = std::function<tl::expected<T, AnyError>(const S&)>;

    static StreamPtr<T> of(StreamPtr<S> source, Map map) {
        auto out = ReplaySubject<T>::create();
        Stream<T>* target = out.get();
        auto* link = new Link(source, out.get());
        link->subscription = source->listen(
            [target, link, map](const S& item) {
                auto value = map(item);
                if (!value) {
                    target->addError(value.error());
                    return;
                }
                if (link->last && *link->last == *value) {
                    return;
                }
                link->last = *value;
                target->add(*value);
            },
            [target](const AnyError& error) { target->addError(error); });
        return out;
    }

  private:
    // Owned by the result stream: keeps the source and its listening alive.
    class Link : public QObject {
      public:
        Link(StreamPtr<S> source, QObject* parent) : QObject(parent), source_(std::move(source)) {}

        Subscription subscription;
        std::optional<T> last;

      private:
        StreamPtr<S> source_;
    };
};

}  // namespace velqor
