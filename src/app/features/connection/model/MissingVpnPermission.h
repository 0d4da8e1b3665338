#pragma once

#include <QString>
#include <optional>

#include "core/model/PresentedFailure.h"

namespace velqor {

class Translations;

// ConnectionFailure.missingVpnPermission: the core was refused the permission it needs to start.
// An expected failure that is still counted.
struct MissingVpnPermission {
    static constexpr bool expected = false;
    static constexpr bool expectedMeasured = true;

    std::optional<QString> message;

    // "ConnectionFailure.missingVpnPermission(message: <message>)", "null" when absent.
    QString toString() const;
    // "Missing VPN permission" with the message as detail.
    PresentedFailure present(const Translations& translations) const;

    friend bool operator==(const MissingVpnPermission&, const MissingVpnPermission&) = default;
};

}  // namespace velqor
