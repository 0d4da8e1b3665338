/*
 * Picks the translated label of a sort key; anything but name gets the last-update label.
 */
#include "features/profile/model/ProfilesSort.h"

#include "core/localization/Translations.h"

namespace velqor {

QString present(ProfilesSort sort, const Translations& translations) {
    const auto& labels = translations.dialogs().sortProfiles().sort();
    return sort == ProfilesSort::name ? labels.name() : labels.lastUpdate();
}

}  // namespace velqor
