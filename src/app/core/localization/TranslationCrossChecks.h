#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/localization/LocaleTable.h"

namespace velqor {

// The checks of a string table that look past one entry: what references
// point at, and the shape a locale entry shares with its English entry.
class TranslationCrossChecks {
  public:
    // The entry a key has as a tree sees it; null when it has none.
    using Effective = std::function<const TranslationDefinition*(int)>;

    // References must point at constant or composed texts and must not loop,
    // looking at the entries as a tree sees them: the locale's own entry
    // where it has one, else the base entry.
    static void checkReferences(const TranslationSchema& schema, const Effective& effective,
                                QStringList& errors);

    // The shape a locale entry must share with its English entry, checked
    // when the build checks a table: a composed entry embeds the entries
    // English embeds, in the same order, with a line break right before each
    // embedded entry where English has one; a rich entry builds its links in
    // the English order, and a link that shows another entry shows the same
    // one; a template uses every parameter of English.
    static void checkShapeAgainstEnglish(const TranslationSchema& schema, const LocaleTable& table,
                                         const LocaleTable& base, QStringList& errors);

  private:
    static void checkComposedShape(const TranslationSchema& schema, int key,
                                   const TranslationDefinition& own,
                                   const TranslationDefinition& english, QStringList& errors);
    static void checkRichShape(const TranslationSchema& schema, int key,
                               const TranslationDefinition& own,
                               const TranslationDefinition& english, QStringList& errors);
    static void checkTemplateShape(const TranslationSchema& schema, int key,
                                   const TranslationDefinition& own, QStringList& errors);
};

}  // namespace velqor
