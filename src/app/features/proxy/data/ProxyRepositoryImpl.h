/*
 * Declares the repository that forwards to one shared core service, with its logger made public so
 * that free helper functions in the source file can log under the same name.
 */
#pragma once

#include <memory>

#include "core/logger/InfraLogger.h"
#include "features/proxy/data/ProxyRepository.h"

namespace velqor {

class TavrinCoreService;

// ProxyRepository over the core service's group streams and commands. Logs
// on "ProxyRepositoryImpl".
class ProxyRepositoryImpl : public ProxyRepository, private InfraLogger<ProxyRepositoryImpl> {
  public:
    using InfraLogger::logger;

    explicit ProxyRepositoryImpl(std::shared_ptr<TavrinCoreService> core);

    StreamPtr<GroupResult> watchProxies() override;
    StreamPtr<GroupListResult> watchActiveProxies() override;
    QCoro::Task<Result<void, ProxyFailure>> selectProxy(QString groupTag,
                                                        QString outboundTag) override;
    QCoro::Task<Result<void, ProxyFailure>> urlTest(QString groupTag) override;

  private:
    // Copied into each command, so a command in flight keeps the service alive by itself.
    std::shared_ptr<TavrinCoreService> core_;
};

}  // namespace velqor
