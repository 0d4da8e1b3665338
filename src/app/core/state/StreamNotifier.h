#pragma once

#include <QPointer>
#include <memory>

#include "core/async/Stream.h"
#include "core/state/AsyncStateHolder.h"
#include "core/state/Ref.h"

namespace velqor {

// A holder object whose state is AsyncValue<T>, fed by a stream
// (see Holders.h). Each build sets loading (keeping the last data) and
// listens to the stream build() returns: every item becomes data, every error
// becomes error (keeping the last data; the stream goes on). The listening
// ends at the next rebuild and at disposal.
template <class T>
class StreamNotifier : public AsyncStateHolder<T> {
  protected:
    virtual StreamPtr<T> build() = 0;

  private:
    void performBuild() final {
        this->setLoading();
        StreamPtr<T> stream;
        try {
            stream = build();
        } catch (...) {
            this->setError(AnyError::fromCurrentException());
            return;
        }
        if (!stream) {
            this->setError(AnyError::of(ErrorKind::other, QStringLiteral("no stream")));
            return;
        }
        QPointer<StreamNotifier> self(this);
        auto subscription = std::make_shared<Subscription>(stream->listen(
            [self](const T& item) {
                if (self) {
                    self->setData(item);
                }
            },
            [self](const AnyError& error) {
                if (self) {
                    self->setError(error);
                }
            }));
        this->ref().onDispose([subscription, stream] { subscription->cancel(); });
    }
};

}  // namespace velqor
