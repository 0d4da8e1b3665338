#pragma once

#include <QString>
#include <optional>

#include "core/model/ExpectedMeasuredFailure.h"
#include "core/model/PresentedError.h"

namespace velqor {

class Translations;

// ConnectionFailure.missingVpnPermission: the core was refused the permission it needs to start.
// An expected failure that is still counted.
struct MissingVpnPermission {
    using Marker = ExpectedMeasuredFailure;

    std::optional<QString> message;

    // "ConnectionFailure.missingVpnPermission(message: <message>)", "null" when absent.
    QString toString() const;
    // "Missing VPN permission" with the message as detail.
    PresentedError present(const Translations& translations) const;

    friend bool operator==(const MissingVpnPermission&, const MissingVpnPermission&) = default;
};

}  // namespace velqor
