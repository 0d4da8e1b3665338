/*
 * Builds a string table from a data file in stages, where a stage that needs sound input runs only
 * once the errors so far have been returned. The base parse numbers the keys by their place in the
 * file, reads each entry and creates the schema; a locale parse shares that schema and stores its
 * entries under the same numbers, so the base must be parsed first. References are checked last in
 * both, when all entries are at hand. The result is either a whole table or a list of errors,
 * never a partly valid table.
 */
#include "core/localization/TranslationFileParser.h"

#include <QHash>
#include <string>

#include "core/localization/TranslationCrossChecks.h"
#include "core/localization/TranslationDocument.h"
#include "core/localization/TranslationEntryReader.h"

namespace velqor {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The words used in error messages; the empty string after the switch is for a value outside the
// enum.
QString kindName(TranslationKind kind) {
    switch (kind) {
        case TranslationKind::text:
            return QStringLiteral("text");
        case TranslationKind::parameterised:
            return QStringLiteral("template");
        case TranslationKind::plural:
            return QStringLiteral("plural");
        case TranslationKind::rich:
            return QStringLiteral("rich text");
        case TranslationKind::composed:
            return QStringLiteral("composed text");
    }
    return {};
}

}  // namespace

tl::expected<LocaleTable, QStringList> TranslationFileParser::parseBase(const QByteArray& json) {
    auto document = TranslationDocument::read(json);
    if (!document) {
        return tl::unexpected(document.error());
    }
    QStringList errors;
    for (const auto& item : document->items()) {
        const auto& key = item.key();
        // The two lists named here are read further down; any other "@" field is reported, because
        // the walk over the groups skips such fields at the top level without a word.
        if (!key.empty() && key[0] == '@' && key != "@englishOnly" && key != "@keyPathOnly") {
            errors << QStringLiteral("unknown file field [%1]").arg(qs(key));
        }
    }
    const auto raw = TranslationDocument::entries(*document, errors);
    auto englishOnly = TranslationDocument::pathList(*document, "@englishOnly");
    auto keyPathOnly = TranslationDocument::pathList(*document, "@keyPathOnly");
    if (!englishOnly) {
        errors << englishOnly.error();
    }
    if (!keyPathOnly) {
        errors << keyPathOnly.error();
    }
    // Has to return here: below, both lists are dereferenced, and the numbering relies on a
    // complete list of entries.
    if (!errors.isEmpty()) {
        return tl::unexpected(errors);
    }

    // A key's number is its position in `raw`. The same number later indexes `keys` and the
    // table's entries, so the three must stay in step. All paths go in before any entry is read,
    // so that references can point forward.
    QHash<QString, int> index;
    for (size_t i = 0; i < raw.size(); ++i) {
        index.insert(raw[i].path, static_cast<int>(i));
    }
    // No key path may also be a group path (a reader could not tell them apart).
    for (const auto& entry : raw) {
        // For pages.about.title this tests pages and then pages.about.
        for (qsizetype dot = entry.path.indexOf(QLatin1Char('.')); dot >= 0;
             dot = entry.path.indexOf(QLatin1Char('.'), dot + 1)) {
            if (index.contains(entry.path.left(dot))) {
                errors << QStringLiteral("[%1] is a key and a group").arg(entry.path.left(dot));
            }
        }
    }

    std::vector<TranslationKeyInfo> keys;
    std::vector<std::optional<TranslationDefinition>> entries;
    for (const auto& entry : raw) {
        TranslationEntryReader reader(entry.path, index, nullptr, true);
        auto def = reader.read(*entry.value);
        errors << reader.errors;
        TranslationKeyInfo info;
        info.path = entry.path;
        info.kind = def ? def->kind : TranslationKind::text;
        info.parameters = reader.declared;
        keys.push_back(std::move(info));
        entries.push_back(std::move(def));
    }
    for (const auto& path : *englishOnly) {
        const int key = index.value(path, -1);
        if (key < 0) {
            errors << QStringLiteral("@englishOnly names the unknown key [%1]").arg(path);
        } else {
            keys[static_cast<size_t>(key)].englishOnly = true;
        }
    }
    for (const auto& mark : *keyPathOnly) {
        bool found = false;
        for (auto& info : keys) {
            // The added dot keeps the match to whole segments: the mark pages.about covers
            // pages.about.title but not pages.aboutUs.title. A mark may cover many keys, so the
            // loop does not stop at the first.
            if (info.path == mark || info.path.startsWith(mark + QLatin1Char('.'))) {
                info.keyPathOnly = true;
                found = true;
            }
        }
        if (!found) {
            errors << QStringLiteral("@keyPathOnly names the unknown group or key [%1]").arg(mark);
        }
    }
    for (auto& info : keys) {
        if (info.path.endsWith(QLatin1Char('.'))) {
            info.keyPathOnly = true;  // an empty last segment has no accessor name
        }
    }
    // Past this point every entry has a definition. `keys` is moved into the schema next and must
    // not be used after that.
    if (!errors.isEmpty()) {
        return tl::unexpected(errors);
    }

    LocaleTable table;
    table.schema = std::make_shared<const TranslationSchema>(std::move(keys), *keyPathOnly);
    table.entries = std::move(entries);
    TranslationCrossChecks::checkReferences(
        *table.schema, [&](int key) { return table.entry(key); }, errors);
    if (!errors.isEmpty()) {
        return tl::unexpected(errors);
    }
    return table;
}

tl::expected<LocaleTable, QStringList> TranslationFileParser::parseLocale(const QByteArray& json,
                                                                          const LocaleTable& base,
                                                                          bool requireComplete) {
    auto document = TranslationDocument::read(json);
    if (!document) {
        return tl::unexpected(document.error());
    }
    // The base must carry a schema, as parseBase results do; it is dereferenced without a test.
    const TranslationSchema& schema = *base.schema;
    QStringList errors;
    for (const auto& item : document->items()) {
        if (!item.key().empty() && item.key()[0] == '@') {
            errors << QStringLiteral("unknown file field [%1]").arg(qs(item.key()));
        }
    }
    const auto raw = TranslationDocument::entries(*document, errors);

    LocaleTable table;
    table.schema = base.schema;
    // One empty slot per key, so a key the locale does not hold stays empty and can fall back to
    // English.
    table.entries.resize(static_cast<size_t>(schema.size()));
    for (const auto& entry : raw) {
        const int key = schema.indexOf(entry.path);
        if (key < 0) {
            errors << QStringLiteral("[%1] is no key of the English table").arg(entry.path);
            continue;
        }
        const auto& info = schema.key(key);
        if (info.englishOnly) {
            errors << QStringLiteral("[%1] is shown in English in every locale").arg(entry.path);
            continue;
        }
        const auto kind = TranslationEntryReader::kindOf(*entry.value);
        // Kinds must agree before reading, since the reader takes the English parameters, which
        // only fit an entry of the same kind. A value without a kind passes on, and the reader
        // reports it.
        if (kind && *kind != info.kind) {
            errors << QStringLiteral("[%1] is a %2, but English has a %3")
                          .arg(entry.path, kindName(*kind), kindName(info.kind));
            continue;
        }
        TranslationEntryReader reader(entry.path, schema.index(), &info.parameters, false);
        auto def = reader.read(*entry.value);
        errors << reader.errors;
        table.entries[static_cast<size_t>(key)] = std::move(def);
    }
    if (requireComplete) {
        for (int key = 0; key < schema.size(); ++key) {
            const auto& info = schema.key(key);
            // Without requireComplete a missing key is no error.
            if (!info.englishOnly && !table.entries[static_cast<size_t>(key)]) {
                errors << QStringLiteral("[%1] is missing").arg(info.path);
            }
        }
    }
    if (!errors.isEmpty()) {
        return tl::unexpected(errors);
    }
    // English entries fill the gaps, as some faults show only in the mix. If English has A embed B
    // and B embed C, a locale that supplies just B, embedding A, makes a loop that neither file
    // has alone.
    TranslationCrossChecks::checkReferences(
        schema,
        [&](int key) {
            const auto* own = table.entry(key);
            return own != nullptr ? own : base.entry(key);
        },
        errors);
    // The shape is compared only in the build's check; otherwise a locale may differ from English
    // here and still load.
    if (requireComplete) {
        TranslationCrossChecks::checkShapeAgainstEnglish(schema, table, base, errors);
    }
    if (!errors.isEmpty()) {
        return tl::unexpected(errors);
    }
    return table;
}

}  // namespace velqor
