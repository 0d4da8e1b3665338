/*
 * Declares the log repository that works on the core's log source and the files named by the path
 * resolver. It stores no log records itself; they pass straight through to the listener.
 */
#pragma once

#include <memory>

#include "core/logger/InfraLogger.h"
#include "features/log/data/LogPathResolver.h"
#include "features/log/data/LogRepository.h"
#include "tavrincore/CoreLogSource.h"

namespace velqor {

class LogRepositoryImpl : public LogRepository, private InfraLogger<LogRepositoryImpl> {
  public:
    using InfraLogger::logger;

    LogRepositoryImpl(std::shared_ptr<CoreLogSource> core, LogPathResolver pathResolver);

    QCoro::Task<tl::expected<void, LogFailure>> init() override;
    LogSubscription watchLogs(Listener listener) override;
    QCoro::Task<tl::expected<void, LogFailure>> clearLogs() override;

  private:
    // Shared ownership lets clearLogs hold a copy while it waits, even if the repository goes
    // first.
    std::shared_ptr<CoreLogSource> core_;
    LogPathResolver pathResolver_;
};

}  // namespace velqor
