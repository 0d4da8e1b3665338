#pragma once

#include <QString>
#include <optional>

namespace velqor {

// What a failure or any other error shows a user: a translated, title-like
// `type` (always there) and an optional detail `message`. Alerts show both;
// toasts and list placeholders show the type alone.
struct PresentedError {
    QString type;
    std::optional<QString> message;

    friend bool operator==(const PresentedError&, const PresentedError&) = default;
};

}  // namespace velqor
