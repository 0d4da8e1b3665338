#pragma once

#include <QString>
#include <optional>

#include "core/model/ExpectedMeasuredFailure.h"
#include "core/model/PresentedError.h"
#include "singbox/model/ConfigOptionFailure.h"

namespace velqor {

class Translations;

// ConnectionFailure.invalidConfigOption: the options document could not be
// built for the profile. Presents exactly as its option failure.
struct InvalidConfigOption {
    using Marker = ExpectedMeasuredFailure;

    // Never set by any producer; kept for the text form.
    std::optional<QString> message;
    ConfigOptionFailure configOptionFailure;

    // "ConnectionFailure.invalidConfigOption(message: <message>,
    // configOptionFailure: <its text form>)".
    QString toString() const;
    PresentedError present(const Translations& translations) const;

    // Only the option failures count.
    friend bool operator==(const InvalidConfigOption& a, const InvalidConfigOption& b) {
        return a.configOptionFailure == b.configOptionFailure;
    }
};

}  // namespace velqor
