#pragma once

#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/async/StreamBase.h"
#include "core/async/Subscription.h"
#include "core/error/AnyError.h"
#include "core/error/UncaughtErrorHandler.h"

namespace velqor {

// A broadcast stream of items of type T, with errors and an end.
//
// - add(item) hands the item to every current listener, synchronously, in the
//   order they started listening.
// - addError(error) hands an error to every listener; the stream stays open
//   and later items keep coming. Only close() ends it (a producer whose error
//   is fatal calls addError, then close).
// - close() tells every listener it is done; later items are ignored, and a
//   listener that comes after the end is told so at once.
// - listen() returns a Subscription: destroying it stops the listening.
// - post(), postError(), postClose() may be called from any thread: the call
//   is queued to the stream's own thread (the UI thread) and is dropped if
//   the stream is gone by then.
// An exception thrown by a listener goes to UncaughtErrorHandler; the other
// listeners still get the item.
//
// Streams are shared through StreamPtr<T> (Stream<T>::create()).
template <class T>
class Stream : public StreamBase {
  public:
    using DataCallback = std::function<void(const T&)>;
    using ErrorCallback = std::function<void(const AnyError&)>;
    using DoneCallback = std::function<void()>;

    static std::shared_ptr<Stream> create() { return std::shared_ptr<Stream>(new Stream()); }

    [[nodiscard]] Subscription listen(DataCallback onData, ErrorCallback onError = {},
                                      DoneCallback onDone = {}) {
        auto listener = std::make_shared<Listener>(
            Listener{std::move(onData), std::move(onError), std::move(onDone), true});
        if (isClosed()) {
            replayTo(*listener);
            call([&] {
                if (listener->onDone) {
                    listener->onDone();
                }
            });
            return {};
        }
        const auto id = nextId_++;
        listeners_.emplace(id, listener);
        setListenerCount(static_cast<int>(listeners_.size()));
        replayTo(*listener);
        QPointer<StreamBase> guard(this);
        return Subscription([guard, id] {
            if (guard) {
                static_cast<Stream*>(guard.data())->removeListener(id);
            }
        });
    }

    void add(const T& item) {
        if (isClosed()) {
            return;
        }
        remember(item);
        dispatch([&](Listener& listener) {
            if (listener.onData) {
                listener.onData(item);
            }
        });
    }

    // The same, handing the item over: a stream that keeps its latest item
    // (ReplaySubject) keeps this one without copying it.
    void add(T&& item) {
        if (isClosed()) {
            return;
        }
        const T& kept = keep(std::move(item));
        dispatch([&](Listener& listener) {
            if (listener.onData) {
                listener.onData(kept);
            }
        });
    }

    void addError(const AnyError& error) {
        if (isClosed()) {
            return;
        }
        dispatch([&](Listener& listener) {
            if (listener.onError) {
                listener.onError(error);
            }
        });
    }

    void close() {
        if (isClosed()) {
            return;
        }
        markClosed();
        dispatch([](Listener& listener) {
            if (listener.onDone) {
                listener.onDone();
            }
        });
        for (auto& [id, listener] : listeners_) {
            listener->active = false;
        }
        listeners_.clear();
        setListenerCount(0);
    }

    void post(T item) {
        QMetaObject::invokeMethod(
            this, [this, item = std::move(item)] { add(item); }, Qt::QueuedConnection);
    }
    void postError(AnyError error) {
        QMetaObject::invokeMethod(
            this, [this, error = std::move(error)] { addError(error); }, Qt::QueuedConnection);
    }
    void postClose() {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    }

  protected:
    struct Listener {
        DataCallback onData;
        ErrorCallback onError;
        DoneCallback onDone;
        bool active = true;
    };

    Stream() = default;

    // Hooks for ReplaySubject: an item is being added; a listener has just
    // started (or came after the end).
    virtual void remember(const T&) {}
    // The same for an item handed over; answers the item to hand out, the
    // kept one or `item` itself.
    virtual const T& keep(T&& item) { return item; }
    virtual void replayTo(Listener&) {}

    template <class F>
    static void call(F&& f) {
        try {
            f();
        } catch (...) {
            UncaughtErrorHandler::report(std::current_exception(), "stream listener");
        }
    }

  private:
    template <class F>
    void dispatch(F&& f) {
        std::vector<std::shared_ptr<Listener>> snapshot;
        snapshot.reserve(listeners_.size());
        for (auto& [id, listener] : listeners_) {
            snapshot.push_back(listener);
        }
        for (auto& listener : snapshot) {
            if (listener->active) {
                call([&] { f(*listener); });
            }
        }
    }

    void removeListener(quint64 id) {
        auto it = listeners_.find(id);
        if (it == listeners_.end()) {
            return;
        }
        it->second->active = false;
        listeners_.erase(it);
        setListenerCount(static_cast<int>(listeners_.size()));
    }

    std::map<quint64, std::shared_ptr<Listener>> listeners_;
    quint64 nextId_ = 1;
};

template <class T>
using StreamPtr = std::shared_ptr<Stream<T>>;

}  // namespace velqor
