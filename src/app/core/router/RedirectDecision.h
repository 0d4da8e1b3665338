#pragma once

#include <QString>
#include <optional>

namespace velqor {

// The outcome of one redirect pass: where to go instead (none: stay) and the
// profile link to hand to the add-profile sheet after the frame (none: no
// sheet).
struct RedirectDecision {
    std::optional<QString> location;
    std::optional<QString> sheetLink;

    friend bool operator==(const RedirectDecision&, const RedirectDecision&) = default;
};

}  // namespace velqor
