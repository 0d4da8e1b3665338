#pragma once

#include <QString>
#include <optional>

#include "core/model/PresentedFailure.h"
#include "features/settings/model/ConfigOptionFailure.h"

namespace velqor {

class Translations;

// ConnectionFailure.invalidConfigOption: the options document could not be
// built for the profile. Presents exactly as its option failure.
struct InvalidConfigOption {
    static constexpr bool expected = false;
    static constexpr bool expectedMeasured = true;

    // Never set by any producer; kept for the text form.
    std::optional<QString> message;
    ConfigOptionFailure configOptionFailure;

    // "ConnectionFailure.invalidConfigOption(message: <message>,
    // configOptionFailure: <its text form>)".
    QString toString() const;
    PresentedFailure present(const Translations& translations) const;

    // Only the option failures count.
    friend bool operator==(const InvalidConfigOption& a, const InvalidConfigOption& b) {
        return a.configOptionFailure == b.configOptionFailure;
    }
};

}  // namespace velqor
