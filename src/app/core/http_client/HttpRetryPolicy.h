#pragma once

#include <chrono>

#include "core/http_client/HttpClientError.h"

namespace velqor {

// When a failed request is sent again: at most three more times, after
// waits of 1, 2 and 3 s, for connection failures, time-outs and the
// retryable statuses; never after a cancellation, malformed data (an
// answer that could not be read, whatever its status) or a final failure
// (a refused redirect, a body over its limit).
class HttpRetryPolicy {
  public:
    static constexpr int maxRetries = 3;

    // The wait before retry number `retry` (1 to 3).
    static std::chrono::milliseconds waitBefore(int retry);
    // 408, 429, 440, 460, 499, 500, 502, 503, 504, 520 to 525, 527, 598, 599.
    static bool isRetryableStatus(int status);
    // Whether `error` may be retried (the count is the caller's concern).
    static bool shouldRetry(const HttpClientError& error);
};

}  // namespace velqor
