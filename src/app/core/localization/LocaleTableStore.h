#pragma once

#include <QString>
#include <array>
#include <memory>
#include <tl/expected.hpp>

#include "core/localization/AppLocale.h"
#include "core/localization/LocaleTable.h"
#include "core/localization/TranslationLoadFailure.h"

namespace velqor {

// Loads the string tables of the locales from a directory of data files
// ("<tableName>.json") and keeps each one once loaded. English is built in
// and never read from the directory.
class LocaleTableStore {
  public:
    explicit LocaleTableStore(QString directory);

    // The application's tables, compiled into its resources; lives for the process.
    static LocaleTableStore& shared();

    // The built-in English table (the base of every tree).
    static std::shared_ptr<const LocaleTable> english();

    // The locale's table: English at once, another locale from its file on
    // first use, then from memory. A failed load is not remembered.
    tl::expected<std::shared_ptr<const LocaleTable>, TranslationLoadFailure> load(AppLocale locale);

    bool isLoaded(AppLocale locale) const;
    const QString& directory() const { return directory_; }

  private:
    QString directory_;
    std::array<std::shared_ptr<const LocaleTable>, AppLocale::count> loaded_;
};

}  // namespace velqor
