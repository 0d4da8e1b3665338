#pragma once

#include <QString>
#include <optional>

#include "core/model/ExpectedMeasuredFailure.h"
#include "core/model/PresentedError.h"

namespace velqor {

class Translations;

// ConnectionFailure.missingNotificationPermission: the core asked for the notification permission.
// An expected failure that is still counted.
struct MissingNotificationPermission {
    using Marker = ExpectedMeasuredFailure;

    std::optional<QString> message;

    // "ConnectionFailure.missingNotificationPermission(message: <message>)", "null" when absent.
    QString toString() const;
    // "Missing notification permission" with the message as detail.
    PresentedError present(const Translations& translations) const;

    friend bool operator==(const MissingNotificationPermission&,
                           const MissingNotificationPermission&) = default;
};

}  // namespace velqor
