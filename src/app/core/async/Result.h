#pragma once

#include <tl/expected.hpp>

namespace velqor {

// Success-or-failure value of repository and service operations: a value
// (right) or a failure of the subsystem's own closed union (left). An
// operation that runs later returns QCoro::Task<Result<T, F>> and never throws.
template <class T, class F>
using Result = tl::expected<T, F>;

}  // namespace velqor
