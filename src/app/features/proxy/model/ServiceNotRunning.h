#pragma once

#include <QString>

#include "core/model/ExpectedFailure.h"
#include "core/model/PresentedError.h"

namespace velqor {

class Translations;

// ProxyFailure.serviceNotRunning: the groups were asked for while the
// connection is not connected. An expected failure; one constant value.
struct ServiceNotRunning {
    using Marker = ExpectedFailure;

    // errors.singbox.serviceNotRunning ("Service is not running"), without detail.
    PresentedError present(const Translations& translations) const;
    // "ProxyFailure.serviceNotRunning()".
    QString toString() const;

    friend bool operator==(const ServiceNotRunning&, const ServiceNotRunning&) = default;
};

}  // namespace velqor
