#pragma once

#include "tavrincore/client/CoreStream.h"
#include "tvcore.pb.h"

namespace velqor {

// A core stream of the core's log records (LogListener).
class LogMessageStream : public CoreStream {
    Q_OBJECT

  public:
    explicit LogMessageStream(QObject* parent = nullptr) : CoreStream(parent) {}

    // Bridge side: hands one received record to the listeners (UI thread).
    void deliver(const tvcore::LogMessage& record) {
        if (accepting()) {
            emit item(record);
        }
    }

  signals:
    void item(const tvcore::LogMessage& record);
};

}  // namespace velqor
