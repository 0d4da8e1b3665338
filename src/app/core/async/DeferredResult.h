#pragma once

#include <QCoro/QCoroTask>
#include <functional>

#include "core/async/Result.h"

namespace velqor {

// A success-or-failure result not computed yet: nothing runs until it is
// called, and each call starts the work anew and yields a new result.
template <class T, class F>
using DeferredResult = std::function<QCoro::Task<Result<T, F>>()>;

}  // namespace velqor
