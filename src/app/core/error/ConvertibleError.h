#pragma once

#include "core/error/AnyError.h"

namespace velqor {

// Mixed into exception types that know their AnyError form (kind, code,
// expected flags), so that AnyError::fromException keeps that knowledge.
class ConvertibleError {
  public:
    virtual ~ConvertibleError() = default;
    virtual AnyError toAnyError() const = 0;
};

}  // namespace velqor
