#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/localization/AppLocale.h"
#include "core/localization/LocaleTable.h"
#include "core/localization/PluralCategory.h"
#include "core/localization/SpanBuilder.h"
#include "core/localization/TextSpan.h"

namespace velqor {

// Where a string tree takes its entries from: the locale's own table, then
// the English one. Entries that embed other entries read them from the same
// source, so a locale's composed text embeds that locale's texts. Cheap to
// copy (two shared tables).
class TranslationSource {
  public:
    // `own` is null for the English tree.
    TranslationSource(AppLocale locale, std::shared_ptr<const LocaleTable> own,
                      std::shared_ptr<const LocaleTable> english);

    AppLocale locale() const { return locale_; }
    const TranslationSchema& schema() const { return *english_->schema; }

    // The locale's entry for the key, else the English one.
    const TranslationDefinition& definition(int key) const;

    // A constant or composed text.
    QString text(int key) const;
    // A template with its parameters' texts, in the order of the key's parameters.
    QString format(int key, const std::vector<QString>& values) const;
    // A plural text for the count, by the plural rule of the locale's language.
    QString plural(int key, qint64 n) const;
    // The same for a count with a fraction, written in its shortest text ("1.5").
    QString plural(int key, double n) const;
    // A rich text; `links` hold a span builder per link parameter, in order.
    TextSpan rich(int key, const std::vector<SpanBuilder>& links) const;

  private:
    QString render(const std::vector<TranslationPiece>& pieces,
                   const std::vector<QString>& values) const;
    // The plural entry's form that `choose` picks among the supplied ones,
    // with `count` in it; `count` alone when none is picked.
    QString renderPlural(
        int key, const QString& count,
        const std::function<std::optional<PluralCategory>(const PluralFormSet&)>& choose) const;

    AppLocale locale_;
    std::shared_ptr<const LocaleTable> own_;
    std::shared_ptr<const LocaleTable> english_;
};

}  // namespace velqor
