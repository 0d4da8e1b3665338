#pragma once

#include <QString>
#include <optional>

#include "core/localization/PluralCategory.h"

namespace velqor {

// Chooses the plural form of a count by the cardinal rule of a language.
//
// Own rules exist for cs, de, en, es, fr, it, ja, pl, ru, sv, uk and vi. Any
// other language gets the fallback rule (zero for 0, one for 1, other
// otherwise), and every such call writes a warning to the console.
class PluralResolver {
  public:
    // The form to show for `n` among the `supplied` ones. A chosen form that is
    // not supplied becomes `other`; none when `other` is not supplied either
    // (the caller then shows the count's decimal text).
    static std::optional<PluralCategory> choose(const QString& languageCode, qint64 n,
                                                const PluralFormSet& supplied);

    // The form for a count with a fraction (1.5). Every rule, the fallback
    // included, puts such a count in `other`; the fallback still warns.
    static std::optional<PluralCategory> chooseFractional(const QString& languageCode,
                                                          const PluralFormSet& supplied);

    static bool hasOwnRule(const QString& languageCode);
};

}  // namespace velqor
