#include "core/http_client/HttpRetryPolicy.h"

#include <algorithm>
#include <array>

namespace velqor {

std::chrono::milliseconds HttpRetryPolicy::waitBefore(int retry) {
    return std::chrono::seconds(std::clamp(retry, 1, maxRetries));
}

bool HttpRetryPolicy::isRetryableStatus(int status) {
    static constexpr std::array statuses{408, 429, 440, 460, 499, 500, 502, 503, 504,
                                         520, 521, 522, 523, 524, 525, 527, 598, 599};
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

bool HttpRetryPolicy::shouldRetry(const HttpClientError& error) {
    using Kind = HttpClientError::Kind;
    // An answer that could not be read (headers past the limit, a body that
    // does not decode) reads the same when asked again, whatever its status.
    if (error.isMalformedData()) {
        return false;
    }
    if (error.kind() == Kind::badResponse) {
        const auto status = error.statusCode();
        return !status || isRetryableStatus(*status);
    }
    if (error.kind() == Kind::cancel || error.isMalformedData() || error.isFinal()) {
        return false;
    }
    return true;
}

}  // namespace velqor
