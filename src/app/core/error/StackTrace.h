#pragma once

#include <QString>

#include "core/error/AnyError.h"

namespace velqor {

// Stack traces as text, for failures and log lines. C++ exceptions carry no
// trace of their own: where a caught error has none, the trace of the place
// that caught it is the best there is.
class StackTrace {
  public:
    // The calling thread's current stack, one frame a line ("#0 <frame>").
    static QString current();
    // The error's own trace when it has one, else current().
    static QString of(const AnyError& error);
};

}  // namespace velqor
