#pragma once

namespace velqor {

// The pages of the add-profile sheet, in this order.
enum class AddProfilePages { options, manual };

}  // namespace velqor
