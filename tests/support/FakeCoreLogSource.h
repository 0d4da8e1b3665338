#pragma once

#include <stdexcept>

#include "tavrincore/CoreLogSource.h"

namespace velqor::testing {

// A core log the test drives by hand: it emits buffers, errors and the end
// when told, and answers clearLogs with a set result (or throws).
class FakeCoreLogSource : public CoreLogSource {
  public:
    LogSubscription watchLogs(Listener listener) override {
        listener_ = std::move(listener);
        watching = true;
        return LogSubscription([this] { watching = false; });
    }

    QCoro::Task<tl::expected<void, AnyError>> clearLogs() override {
        ++clearCount;
        if (clearThrows) {
            throw std::runtime_error("core went away");
        }
        co_return clearResult;
    }

    void emitLogs(const std::vector<CoreLogMessage>& records) {
        if (watching) {
            listener_.onLogs(records);
        }
    }
    void emitError(const AnyError& error, const QString& stackTrace) {
        if (watching) {
            listener_.onError(error, stackTrace);
        }
    }
    void finish() {
        if (watching) {
            watching = false;
            listener_.onDone();
        }
    }

    bool watching = false;
    int clearCount = 0;
    bool clearThrows = false;
    tl::expected<void, AnyError> clearResult;

  private:
    Listener listener_;
};

}  // namespace velqor::testing
