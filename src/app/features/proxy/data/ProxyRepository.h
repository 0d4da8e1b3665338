#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <vector>

#include "core/async/Result.h"
#include "core/async/Stream.h"
#include "features/proxy/model/ProxyFailure.h"
#include "tvcore.pb.h"

namespace velqor {

// The core's outbound groups and the commands on them, as success-or-failure
// results. Nothing here throws to its caller.
class ProxyRepository {
  public:
    using GroupResult = Result<std::optional<tvcore::OutboundGroup>, ProxyFailure>;
    using GroupListResult = Result<std::vector<tvcore::OutboundGroup>, ProxyFailure>;

    virtual ~ProxyRepository() = default;

    // The first group of every list on the core's group stream (none for an
    // empty list). A stream error becomes one failure; later groups go on.
    virtual StreamPtr<GroupResult> watchProxies() = 0;
    // Every list on the core's main-outbound stream, errors as for watchProxies.
    virtual StreamPtr<GroupListResult> watchActiveProxies() = 0;
    // Chooses `outboundTag` in the group `groupTag`.
    virtual QCoro::Task<Result<void, ProxyFailure>> selectProxy(QString groupTag,
                                                                QString outboundTag) = 0;
    // Starts a latency test of the group `groupTag` (the empty text: the main group).
    virtual QCoro::Task<Result<void, ProxyFailure>> urlTest(QString groupTag) = 0;
};

}  // namespace velqor
