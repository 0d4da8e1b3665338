#pragma once

namespace velqor {

// Whether the privileged tunnel helper answers, as found by
// `MacosTunHelperService::ensure`.
enum class MacosTunHelper {
    helperRunning,
    unavailable,
};

}  // namespace velqor
