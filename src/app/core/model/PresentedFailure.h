#pragma once

#include <QString>
#include <optional>

namespace velqor {

// How a failure shows itself: a translated, title-like `type` and an optional
// detail `message`. Alerts show both, toasts and placeholders the type alone.
struct PresentedFailure {
    QString type;
    std::optional<QString> message;

    friend bool operator==(const PresentedFailure&, const PresentedFailure&) = default;
};

}  // namespace velqor
