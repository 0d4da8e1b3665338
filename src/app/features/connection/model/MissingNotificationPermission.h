#pragma once

#include <QString>
#include <optional>

#include "core/model/PresentedFailure.h"

namespace velqor {

class Translations;

// ConnectionFailure.missingNotificationPermission: the core asked for the notification permission.
// An expected failure that is still counted.
struct MissingNotificationPermission {
    static constexpr bool expected = false;
    static constexpr bool expectedMeasured = true;

    std::optional<QString> message;

    // "ConnectionFailure.missingNotificationPermission(message: <message>)", "null" when absent.
    QString toString() const;
    // "Missing notification permission" with the message as detail.
    PresentedFailure present(const Translations& translations) const;

    friend bool operator==(const MissingNotificationPermission&,
                           const MissingNotificationPermission&) = default;
};

}  // namespace velqor
