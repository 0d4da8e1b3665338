#pragma once

#include "tavrincore/client/CoreStream.h"
#include "tvcore.pb.h"

namespace velqor {

// A core stream of the core's state records (CoreInfoListener).
class CoreInfoStream : public CoreStream {
    Q_OBJECT

  public:
    explicit CoreInfoStream(QObject* parent = nullptr) : CoreStream(parent) {}

    // Bridge side: hands one received record to the listeners (UI thread).
    void deliver(const tvcore::CoreInfoResponse& record) {
        if (accepting()) {
            emit item(record);
        }
    }

  signals:
    void item(const tvcore::CoreInfoResponse& record);
};

}  // namespace velqor
