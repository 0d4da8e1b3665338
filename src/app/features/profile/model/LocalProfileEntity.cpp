/*
 * Gives the local profile its text form, equality and hash, leaving dates and headers to shared
 * helpers. Equality and hash cover the same seven fields and have to change together: a field that
 * counts for the hash but not for equality would let equal profiles hash differently.
 */
#include "features/profile/model/LocalProfileEntity.h"

#include <QHash>

#include "core/db/tables/RowText.h"
#include "features/profile/model/ProfileFieldText.h"

namespace velqor {

QString LocalProfileEntity::toString() const {
    using rowtext::of;
    return rowtext::record("ProfileEntity.local",
                           {{"id", of(id)},
                            {"active", of(active)},
                            {"name", of(name)},
                            {"lastUpdate", of(lastUpdate)},
                            {"populatedHeaders", ProfileFieldText::headers(populatedHeaders)},
                            {"profileOverride", of(profileOverride)},
                            {"userOverride", ProfileFieldText::of(userOverride)}});
}

bool operator==(const LocalProfileEntity& a, const LocalProfileEntity& b) {
    return a.id == b.id && a.active == b.active && a.name == b.name &&
           rowtext::sameDateTime(a.lastUpdate, b.lastUpdate) &&
           ProfileFieldText::sameHeaders(a.populatedHeaders, b.populatedHeaders) &&
           a.profileOverride == b.profileOverride && a.userOverride == b.userOverride;
}

size_t qHash(const LocalProfileEntity& p, size_t seed) {
    seed = qHashMulti(seed, p.id, p.active, p.name);
    seed = rowtext::hashDateTime(p.lastUpdate, seed);
    seed = ProfileFieldText::hashHeaders(p.populatedHeaders, seed);
    // has_value() goes in beside the text because operator== tells an absent override from a
    // present, empty one, and value_or alone would feed both in alike.
    seed = qHashMulti(seed, p.profileOverride.has_value(), p.profileOverride.value_or(QString()));
    return p.userOverride ? qHash(*p.userOverride, seed) : qHashMulti(seed, false);
}

}  // namespace velqor
