/*
 * Records a stream's signals from construction on, so it has to be created before the stream
 * starts to emit. Each signal adds to `events`, which keeps the order across kinds, while items
 * and the latest error are also stored with their values.
 */
#pragma once

#include <QObject>
#include <optional>
#include <vector>

#include "core/error/GrpcError.h"
#include "support/EventLoop.h"

namespace velqor::testing {

// Collects what a core stream object emits, in order.
template <typename Stream, typename Item>
class StreamRecorder {
  public:
    explicit StreamRecorder(Stream* stream) {
        QObject::connect(stream, &Stream::item, &context_, [this](const Item& item) {
            items.push_back(item);
            events.push_back(Event::item);
        });
        QObject::connect(stream, &Stream::end, &context_, [this] { events.push_back(Event::end); });
        QObject::connect(stream, &Stream::error, &context_, [this](const GrpcError& e) {
            error = e;
            events.push_back(Event::error);
        });
        QObject::connect(stream, &Stream::closed, &context_,
                         [this] { events.push_back(Event::closed); });
    }

    enum class Event { item, end, error, closed };

    bool waitForItems(std::size_t count, int timeoutMs = 10000) {
        return processEventsUntil([&] { return items.size() >= count; }, timeoutMs);
    }
    bool waitForClosed(int timeoutMs = 10000) {
        return processEventsUntil([&] { return closed(); }, timeoutMs);
    }
    // True only while `closed` is the last event, so a signal arriving after it makes this false
    // again.
    bool closed() const { return !events.empty() && events.back() == Event::closed; }

    std::vector<Item> items;
    std::vector<Event> events;
    std::optional<GrpcError> error;

  private:
    // Receiver of the connections, which end with it. Declared last, it is destroyed first, so no
    // slot can reach the vectors once they are gone.
    QObject context_;
};

}  // namespace velqor::testing
