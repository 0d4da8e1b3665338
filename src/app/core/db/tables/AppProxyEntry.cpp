/*
 * Gives a row value its copy, companion, text and hash forms; a copy keeps the mode and package
 * name, which form the key, and changes the flags alone.
 */
#include "core/db/tables/AppProxyEntry.h"

#include <QHash>

#include "core/db/tables/AppProxyEntriesCompanion.h"
#include "core/db/tables/RowText.h"

namespace velqor {

AppProxyEntry AppProxyEntry::copyWith(qint64 newFlags) const {
    AppProxyEntry copy = *this;
    copy.flags = newFlags;
    return copy;
}

AppProxyEntriesCompanion AppProxyEntry::toCompanion() const {
    return AppProxyEntriesCompanion::insert(mode, pkgName, flags);
}

QString AppProxyEntry::toString() const {
    using rowtext::of;
    return rowtext::record("AppProxyEntry",
                           {{"mode", of(mode)}, {"pkgName", of(pkgName)}, {"flags", of(flags)}});
}

size_t qHash(const AppProxyEntry& entry, size_t seed) {
    // Mixes the same three fields that the defaulted equality compares, so equal entries hash
    // alike.
    return qHashMulti(seed, static_cast<int>(entry.mode), entry.pkgName, entry.flags);
}

}  // namespace velqor
