#pragma once

#include <QString>
#include <vector>

#include "features/log/data/LogRepository.h"
#include "features/log/model/LogUnexpectedFailure.h"

namespace velqor::testing {

// A log repository the test scripts: it sends buffers and failures to the
// current watcher when told, and answers clearLogs with a set result.
class FakeLogRepository : public LogRepository {
  public:
    QCoro::Task<tl::expected<void, LogFailure>> init() override {
        co_return tl::expected<void, LogFailure>{};
    }

    LogSubscription watchLogs(Listener listener) override {
        listener_ = std::move(listener);
        ++watchCalls;
        const int generation = ++generation_;
        return LogSubscription([this, generation] {
            if (generation_ == generation) {
                listener_ = {};
            }
        });
    }

    QCoro::Task<tl::expected<void, LogFailure>> clearLogs() override {
        ++clearCalls;
        if (clearFails) {
            co_return tl::make_unexpected(failure(QStringLiteral("clear refused")));
        }
        buffer.clear();
        co_return tl::expected<void, LogFailure>{};
    }

    bool watching() const { return static_cast<bool>(listener_.onEvent); }

    // Adds a record to the buffer and sends the whole buffer, as the core does.
    void add(LogEntity entry) {
        buffer.push_back(std::move(entry));
        send(LogsEvent(buffer));
    }
    void fail(const QString& text) { send(tl::make_unexpected(failure(text))); }
    void send(const LogsEvent& event) {
        if (listener_.onEvent) {
            listener_.onEvent(event);
        }
    }

    static LogFailure failure(const QString& text) {
        return LogUnexpectedFailure{{AnyError::of(ErrorKind::other, text), std::nullopt}};
    }

    std::vector<LogEntity> buffer;
    bool clearFails = false;
    int watchCalls = 0;
    int clearCalls = 0;

  private:
    Listener listener_;
    int generation_ = 0;
};

}  // namespace velqor::testing
