#pragma once

#include "tavrincore/client/CoreStream.h"
#include "tvcore.pb.h"

namespace velqor {

// A core stream of lists of outbound groups (MainOutboundsInfo, OutboundsInfo).
class OutboundGroupListStream : public CoreStream {
    Q_OBJECT

  public:
    explicit OutboundGroupListStream(QObject* parent = nullptr) : CoreStream(parent) {}

    // Bridge side: hands one received record to the listeners (UI thread).
    void deliver(const tvcore::OutboundGroupList& record) {
        if (accepting()) {
            emit item(record);
        }
    }

  signals:
    void item(const tvcore::OutboundGroupList& record);
};

}  // namespace velqor
