/*
 * Gives the refresh interval its text form and hash.
 */
#include "features/profile/model/ProfileOptions.h"

#include <QHash>

#include "core/db/tables/RowText.h"

namespace velqor {

QString ProfileOptions::toString() const {
    // Seconds widen to microseconds without loss, so 3600 seconds reads as 1:00:00.000000.
    return rowtext::record(
        "ProfileOptions",
        {{"updateInterval",
          rowtext::of(std::chrono::duration_cast<std::chrono::microseconds>(updateInterval))}});
}

size_t qHash(const ProfileOptions& options, size_t seed) {
    return qHashMulti(seed, static_cast<qint64>(options.updateInterval.count()));
}

}  // namespace velqor
