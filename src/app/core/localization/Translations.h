#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/localization/AppLocale.h"
#include "core/localization/LocaleTable.h"
#include "core/localization/TranslationEntry.h"
#include "gen/translations/TranslationGroups.h"

namespace velqor {

// The root of a string tree: the English tree, or a locale's tree that
// answers from the locale's table and falls back to English for every key the
// locale lacks.
//
// Typed access reads a text through its groups and leaves, named by the
// segments of its key path (`root.pages().settings().title()`; segments that
// are C++ keywords get a trailing "_": `common().delete_()`). Groups are
// created on first access and kept; two trees share no groups. Lookup by the
// whole dotted key path is `operator[]`.
//
// Build a tree with `AppLocale::build`; held as std::shared_ptr<const Translations>.
class Translations : public TranslationTree {
  public:
    // The English tree.
    Translations();
    // A locale's tree over its table.
    Translations(AppLocale locale, std::shared_ptr<const LocaleTable> table);

    AppLocale locale() const { return source().locale(); }

    // The entry of the exact key path (case and every character count): the
    // text of a constant or composed entry, the builder of an entry that takes
    // parameters, or none for a path that is no key (a group path, say).
    std::optional<TranslationEntry> operator[](const QString& keyPath) const;
};

}  // namespace velqor
