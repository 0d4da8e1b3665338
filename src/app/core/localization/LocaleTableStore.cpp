/*
 * Hands out string tables, reading a locale's file on first request and keeping the parsed result
 * in the slot for its index. English takes its own path: one table for the whole process, read
 * once from the resources and checked against the generated keys. The other tables are parsed
 * against it, so parsing one brings English in as well. A bad English table ends the process,
 * while a bad locale table is returned as a failure.
 */
#include "core/localization/LocaleTableStore.h"

#include <QFile>
#include <QtGlobal>
#include <string_view>

#include "core/localization/TranslationFileParser.h"
#include "gen/translations/TranslationKey.h"

namespace velqor {

namespace {

const QString kResourceDirectory = QStringLiteral(":/translations");

// English is compiled in and was checked when the program was built; a table
// that does not read back, or whose keys differ from the generated accessors,
// is a broken build.
std::shared_ptr<const LocaleTable> readEnglish() {
    QFile file(kResourceDirectory + QStringLiteral("/en.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("the built-in English string table is missing");
    }
    auto table = TranslationFileParser::parseBase(file.readAll());
    if (!table) {
        qFatal("the built-in English string table is invalid: %s",
               qPrintable(table.error().join(QStringLiteral("; "))));
    }
    const auto& schema = *table->schema;
    // Sizes are compared first and the loop stops once matches is false, so schema.key(i) is not
    // asked beyond its size. Order counts too: entries are found by index, so two swapped keys
    // would yield each other's text.
    bool matches = schema.size() == kTranslationKeyCount;
    for (int i = 0; matches && i < kTranslationKeyCount; ++i) {
        const auto path = kTranslationKeyPaths[static_cast<size_t>(i)];
        matches =
            schema.key(i).path == QLatin1String(path.data(), static_cast<qsizetype>(path.size()));
    }
    if (!matches) {
        qFatal("the built-in English string table does not match its accessors");
    }
    return std::make_shared<const LocaleTable>(std::move(*table));
}

}  // namespace

LocaleTableStore::LocaleTableStore(QString directory) : directory_(std::move(directory)) {}

LocaleTableStore& LocaleTableStore::shared() {
    static LocaleTableStore store(kResourceDirectory);
    return store;
}

std::shared_ptr<const LocaleTable> LocaleTableStore::english() {
    // The static initializer runs once, even when threads arrive together.
    static const std::shared_ptr<const LocaleTable> table = readEnglish();
    return table;
}

bool LocaleTableStore::isLoaded(AppLocale locale) const {
    // load() returns English before it touches a slot, so English has to be named here.
    return locale == AppLocale::en || loaded_[static_cast<size_t>(locale.index())] != nullptr;
}

tl::expected<std::shared_ptr<const LocaleTable>, TranslationLoadFailure> LocaleTableStore::load(
    AppLocale locale) {
    if (locale == AppLocale::en) {
        return english();
    }
    // A reference, so the assignment at the end fills the cache. Both failure returns come before
    // it and leave the slot empty, and the next call tries the file again.
    auto& slot = loaded_[static_cast<size_t>(locale.index())];
    if (slot) {
        return slot;
    }
    const QString path =
        directory_ + QLatin1Char('/') + locale.tableName() + QStringLiteral(".json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return tl::unexpected(TranslationLoadFailure{
            locale, TranslationLoadFailure::Reason::unreadable,
            QStringLiteral("[%1] cannot be read: %2").arg(path, file.errorString())});
    }
    auto table = TranslationFileParser::parseLocale(file.readAll(), *english(), false);
    if (!table) {
        return tl::unexpected(TranslationLoadFailure{
            locale, TranslationLoadFailure::Reason::invalid,
            QStringLiteral("[%1]: %2").arg(path, table.error().join(QStringLiteral("; ")))});
    }
    slot = std::make_shared<const LocaleTable>(std::move(*table));
    return slot;
}

}  // namespace velqor
