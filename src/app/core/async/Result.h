#pragma once

#include <tl/expected.hpp>

namespace velqor {

// Success-or-failure value of repository and service operations: a value
// (right) or a failure of the subsystem's own closed union (left). An
// operation that runs later returns QCoro::Task<Result<T, F>>.
//
// Result or throw, by layer:
// - Repositories and services answer a Result and never throw to their
//   callers; whatever a lower layer throws, they catch and answer as a failure.
// - The core service facade (TavrinCoreService) is asked for both: it answers
//   the core's gRPC status errors as a Result and lets other errors through as
//   exceptions from start, restart, changeOptions, generateFullConfigByPath,
//   generateWarpConfig and the retry of validateConfigByPath, and passes on
//   every error of selectOutbound and urlTest after logging it. Each operation
//   names what it throws where it is declared; its callers catch at their
//   boundary and answer a failure.
// - Clients of outside services throw instead of answering a Result (the
//   account-service client throws WorkerApiException); their repositories
//   catch and answer a failure.
// - No exception escapes a coroutine into the event loop: a task nobody
//   awaits goes through fireAndForget.
template <class T, class F>
using Result = tl::expected<T, F>;

}  // namespace velqor
