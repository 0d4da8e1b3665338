/*
 * Roots a string tree on a source over the store's English table and an optional locale table, and
 * resolves a key path to an index, then to a text or a builder.
 */
#include "core/localization/Translations.h"

#include "core/localization/LocaleTableStore.h"

namespace velqor {

Translations::Translations()
    : TranslationTree(TranslationSource(AppLocale::en, nullptr, LocaleTableStore::english())) {}

// A table passed with the English locale is ignored, so English has a single origin.
Translations::Translations(AppLocale locale, std::shared_ptr<const LocaleTable> table)
    : TranslationTree(TranslationSource(locale,
                                        locale == AppLocale::en ? nullptr : std::move(table),
                                        LocaleTableStore::english())) {}

std::optional<TranslationEntry> Translations::operator[](const QString& keyPath) const {
    const int key = source().schema().indexOf(keyPath);
    if (key < 0) {
        return std::nullopt;
    }
    switch (source().definition(key).kind) {
        case TranslationKind::text:
        case TranslationKind::composed:
            return TranslationEntry(source().text(key));
        // Parameterised, plural and rich entries need arguments before they have a text.
        default:
            return TranslationEntry(TranslationBuilder(source(), key));
    }
}

}  // namespace velqor
