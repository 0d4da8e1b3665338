/*
 * Gives a profile row its log text, equality and hash. Equality and hash must be changed together:
 * a field that is hashed but not compared would let equal rows hash differently. Both leave
 * date-times to the rowtext helpers, which agree on what makes two of them equal.
 */
#include "core/db/tables/ProfileEntry.h"

#include <QHash>

#include "core/db/tables/ProfileRowText.h"
#include "core/db/tables/RowText.h"

namespace velqor {

QString ProfileEntry::toString() const {
    return rowtext::record("ProfileEntry", rowtext::profileFields(*this));
}

// Written by hand because QDateTime's own comparison looks at the instant alone: 10:00 UTC equals
// 12:00 at two hours ahead, while rows keep these apart.
bool operator==(const ProfileEntry& a, const ProfileEntry& b) {
    return a.id == b.id && a.type == b.type && a.active == b.active && a.name == b.name &&
           a.url == b.url && rowtext::sameDateTime(a.lastUpdate, b.lastUpdate) &&
           a.updateInterval == b.updateInterval && a.upload == b.upload &&
           a.download == b.download && a.total == b.total &&
           rowtext::sameDateTime(a.expire, b.expire) && a.webPageUrl == b.webPageUrl &&
           a.supportUrl == b.supportUrl && a.populatedHeaders == b.populatedHeaders &&
           a.profileOverride == b.profileOverride && a.userOverride == b.userOverride;
}

namespace {

// The flag goes in with the value so that a missing text and an empty one, which are not equal,
// are hashed from different input.
size_t hashText(const std::optional<QString>& v, size_t seed) {
    return v ? qHashMulti(seed, true, *v) : qHashMulti(seed, false);
}

size_t hashInt(const std::optional<qint64>& v, size_t seed) {
    return v ? qHashMulti(seed, true, *v) : qHashMulti(seed, false);
}

}  // namespace

size_t qHash(const ProfileEntry& e, size_t seed) {
    seed = qHashMulti(seed, e.id, static_cast<int>(e.type), e.active, e.name);
    seed = hashText(e.url, seed);
    seed = rowtext::hashDateTime(e.lastUpdate, seed);
    seed = hashInt(
        e.updateInterval ? std::optional<qint64>(e.updateInterval->count()) : std::nullopt, seed);
    seed = hashInt(e.upload, seed);
    seed = hashInt(e.download, seed);
    seed = hashInt(e.total, seed);
    seed = rowtext::hashDateTime(e.expire, seed);
    // Each result seeds the next, so the position of a text counts as well as its content.
    for (const auto* text :
         {&e.webPageUrl, &e.supportUrl, &e.populatedHeaders, &e.profileOverride, &e.userOverride}) {
        seed = hashText(*text, seed);
    }
    return seed;
}

}  // namespace velqor
