/*
 * Turns a sort mode into text in two ways: a translated label for the user and a fixed,
 * untranslated name built from the enum's name table.
 */
#include "features/proxy/model/ProxiesSort.h"

#include "core/localization/Translations.h"

namespace velqor {

QString present(ProxiesSort sort, const Translations& translations) {
    const auto& options = translations.pages().proxies().sortOptions();
    switch (sort) {
        case ProxiesSort::unsorted:
            return options.unsorted();
        case ProxiesSort::name:
            return options.name();
        case ProxiesSort::delay:
            return options.delay();
        case ProxiesSort::usage:
            return options.usage();
    }
    // Reached only by a value outside the enumerators, which gets an empty label.
    return {};
}

QString toText(ProxiesSort sort) {
    return QStringLiteral("ProxiesSort.") + enumName(sort);
}

}  // namespace velqor
