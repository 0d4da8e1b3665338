/*
 * Looks up a key path in the string tree and turns the entry into text for a view. Constant
 * entries come back from the lookup as strings, the others as a builder that is called with the
 * arguments converted from the QML map. Each call accepts only its own sort of entry, and every
 * failure ends in fail.
 */
#include "core/localization/StringTable.h"

#include "core/localization/Translations.h"
#include "core/logger/Logger.h"

namespace velqor {

StringTable::StringTable(std::shared_ptr<const Translations> translations, QObject* parent)
    : QObject(parent), translations_(std::move(translations)) {}

StringTable::~StringTable() = default;

QString StringTable::fail(const QString& key, const QString& why) const {
    Logger::named(QStringLiteral("Strings"))
        .warning(QStringLiteral("cannot show [%1]: %2").arg(key, why));
    // Returning the key keeps the view working and makes the faulty entry visible on screen.
    return key;
}

QString StringTable::t(const QString& key) const {
    const auto entry = (*translations_)[key];
    if (!entry) {
        return fail(key, QStringLiteral("no such key"));
    }
    if (const auto* text = std::get_if<QString>(&*entry)) {
        return *text;
    }
    return fail(key, QStringLiteral("the entry takes parameters"));
}

QString StringTable::f(const QString& key, const QVariantMap& params) const {
    const auto entry = (*translations_)[key];
    if (!entry) {
        return fail(key, QStringLiteral("no such key"));
    }
    const auto* builder = std::get_if<TranslationBuilder>(&*entry);
    // A constant text holds no builder, so the pointer is null and the kind is not read. Rich
    // entries are refused because their result is a span, which the std::get at the end could not
    // take as a string.
    if (builder == nullptr || builder->kind() == TranslationKind::rich) {
        return fail(key, QStringLiteral("the entry is no template or plural"));
    }
    TranslationArgs args;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        args.set(it.key(), it.value());
    }
    const auto result = (*builder)(args);
    if (!result) {
        return fail(key, result.error());
    }
    return std::get<QString>(*result);
}

QString StringTable::rich(const QString& key, const QVariantMap& links) const {
    const auto entry = (*translations_)[key];
    if (!entry) {
        return fail(key, QStringLiteral("no such key"));
    }
    const auto* builder = std::get_if<TranslationBuilder>(&*entry);
    if (builder == nullptr || builder->kind() != TranslationKind::rich) {
        return fail(key, QStringLiteral("the entry is no rich text"));
    }
    TranslationArgs args;
    for (auto it = links.constBegin(); it != links.constEnd(); ++it) {
        const QString href = it.value().toString();
        // The target is captured by value because the span builder is kept in args and runs later,
        // inside the builder call, after this loop variable is gone.
        args.link(it.key(), [href](const QString& text) { return TextSpan{text, href, {}}; });
    }
    const auto result = (*builder)(args);
    if (!result) {
        return fail(key, result.error());
    }
    // toStyledText escapes both the texts and the link targets, so neither is escaped beforehand
    // here.
    return std::get<TextSpan>(*result).toStyledText();
}

}  // namespace velqor
