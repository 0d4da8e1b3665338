#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "core/localization/PluralCategory.h"
#include "core/localization/TranslationKind.h"
#include "core/localization/TranslationPiece.h"

namespace velqor {

// One entry of a locale's string table as read from its data file.
struct TranslationDefinition {
    TranslationKind kind = TranslationKind::text;
    // The constant text of a text entry.
    QString text;
    // The pieces of a template, rich or composed entry.
    std::vector<TranslationPiece> pieces;
    // The forms of a plural entry, indexed by PluralCategory; absent where not supplied.
    std::array<std::optional<std::vector<TranslationPiece>>, kPluralCategoryCount> forms;
};

}  // namespace velqor
