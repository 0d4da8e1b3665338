#pragma once

#include <QPointer>
#include <QTimer>

#include "features/log/data/LogRepository.h"

namespace velqor {

// A core log for renders: one buffer with a record of each level, sent soon
// after the logs page starts watching.
class SampleLogRepository : public LogRepository {
  public:
    QCoro::Task<tl::expected<void, LogFailure>> init() override;
    LogSubscription watchLogs(Listener listener) override;
    QCoro::Task<tl::expected<void, LogFailure>> clearLogs() override;

  private:
    static std::vector<LogEntity> sample();

    Listener listener_;
};

}  // namespace velqor
