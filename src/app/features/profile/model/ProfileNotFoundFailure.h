#pragma once

#include <QString>

#include "core/model/PresentedError.h"

namespace velqor {

class Translations;

// ProfileFailure.notFound: the profile is not stored (any more). No marker;
// all values are equal.
struct ProfileNotFoundFailure {
    // "ProfileFailure.notFound()".
    QString toString() const;
    // "Profile not found", no detail.
    PresentedError present(const Translations& translations) const;

    friend bool operator==(const ProfileNotFoundFailure&, const ProfileNotFoundFailure&) {
        return true;
    }
};

}  // namespace velqor
