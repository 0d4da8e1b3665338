/*
 * Implements text form, equality and hash of a remote profile field by field. A field added to the
 * type has to be added to all three by hand. Equality and hash use matching helpers for the time
 * and the headers, so that equal profiles hash alike.
 */
#include "features/profile/model/RemoteProfileEntity.h"

#include <QHash>

#include "core/db/tables/RowText.h"
#include "core/utils/RedactLink.h"
#include "features/profile/model/ProfileFieldText.h"

namespace velqor {

QString RemoteProfileEntity::toString() const {
    using rowtext::of;
    return rowtext::record("ProfileEntity.remote",
                           {{"id", of(id)},
                            {"active", of(active)},
                            {"name", of(name)},
                            {"url", redactLink(url)},
                            {"lastUpdate", of(lastUpdate)},
                            {"options", ProfileFieldText::of(options)},
                            {"subInfo", ProfileFieldText::of(subInfo)},
                            {"populatedHeaders", ProfileFieldText::headers(populatedHeaders)},
                            {"profileOverride", of(profileOverride)},
                            {"userOverride", ProfileFieldText::of(userOverride)}});
}

bool operator==(const RemoteProfileEntity& a, const RemoteProfileEntity& b) {
    return a.id == b.id && a.active == b.active && a.name == b.name && a.url == b.url &&
           rowtext::sameDateTime(a.lastUpdate, b.lastUpdate) && a.options == b.options &&
           a.subInfo == b.subInfo &&
           ProfileFieldText::sameHeaders(a.populatedHeaders, b.populatedHeaders) &&
           a.profileOverride == b.profileOverride && a.userOverride == b.userOverride;
}

size_t qHash(const RemoteProfileEntity& p, size_t seed) {
    // Each step takes the previous result as its seed, so every field affects the final hash.
    seed = qHashMulti(seed, p.id, p.active, p.name, p.url);
    seed = rowtext::hashDateTime(p.lastUpdate, seed);
    seed = p.options ? qHash(*p.options, seed) : qHashMulti(seed, false);
    seed = p.subInfo ? qHash(*p.subInfo, seed) : qHashMulti(seed, false);
    seed = ProfileFieldText::hashHeaders(p.populatedHeaders, seed);
    // The presence flag tells an absent override from an empty one, which operator== also holds to
    // be different.
    seed = qHashMulti(seed, p.profileOverride.has_value(), p.profileOverride.value_or(QString()));
    return p.userOverride ? qHash(*p.userOverride, seed) : qHashMulti(seed, false);
}

}  // namespace velqor
