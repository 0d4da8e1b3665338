#pragma once

namespace velqor {

// How asking for the automatic selection of a list ended.
enum class AutoSelectionResult { success, failure, notFound };

}  // namespace velqor
