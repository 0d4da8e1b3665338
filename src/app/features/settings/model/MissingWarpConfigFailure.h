#pragma once

#include <QString>

#include "core/model/PresentedFailure.h"

namespace velqor {

class Translations;

// ConfigOptionFailure.missingWarp: a WARP configuration could not be obtained.
// An expected failure; all values are equal.
struct MissingWarpConfigFailure {
    static constexpr bool expected = true;
    static constexpr bool expectedMeasured = false;

    // "ConfigOptionFailure.missingWarp()".
    QString toString() const;
    // "Missing WARP config", no detail.
    PresentedFailure present(const Translations& translations) const;

    friend bool operator==(const MissingWarpConfigFailure&, const MissingWarpConfigFailure&) {
        return true;
    }
};

}  // namespace velqor
