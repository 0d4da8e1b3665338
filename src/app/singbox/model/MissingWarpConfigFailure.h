#pragma once

#include <QString>

#include "core/model/ExpectedFailure.h"
#include "core/model/PresentedError.h"

namespace velqor {

class Translations;

// ConfigOptionFailure.missingWarp: a WARP configuration could not be obtained.
// An expected failure; all values are equal.
struct MissingWarpConfigFailure {
    using Marker = ExpectedFailure;

    // "ConfigOptionFailure.missingWarp()".
    QString toString() const;
    // "Missing WARP config", no detail.
    PresentedError present(const Translations& translations) const;

    friend bool operator==(const MissingWarpConfigFailure&, const MissingWarpConfigFailure&) {
        return true;
    }
};

}  // namespace velqor
