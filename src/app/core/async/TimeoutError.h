#pragma once

#include <chrono>
#include <stdexcept>

#include "core/error/ConvertibleError.h"

namespace velqor {

// A time limit ran out before the awaited work finished. Returned as the
// failure of withTimeout; throw it on where a caller must fail.
class TimeoutError : public std::runtime_error, public ConvertibleError {
  public:
    explicit TimeoutError(std::chrono::milliseconds limit);

    std::chrono::milliseconds limit() const { return limit_; }
    AnyError toAnyError() const override;

  private:
    std::chrono::milliseconds limit_;
};

}  // namespace velqor
