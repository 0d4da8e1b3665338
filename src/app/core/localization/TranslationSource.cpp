/*
 * Turns a key index and its arguments into text or spans. Each lookup fetches the entry, the
 * locale's own or else the English one, and the entry's kind decides whether its text is returned
 * as it stands or joined from pieces. Pieces that name another entry go back through text(), so
 * the fallback to English is decided afresh for each embedded entry. Calls change no state here,
 * so their order does not matter.
 */
#include "core/localization/TranslationSource.h"

#include <QLocale>

#include "core/localization/PluralResolver.h"

namespace velqor {

TranslationSource::TranslationSource(AppLocale locale, std::shared_ptr<const LocaleTable> own,
                                     std::shared_ptr<const LocaleTable> english)
    : locale_(locale), own_(std::move(own)), english_(std::move(english)) {}

const TranslationDefinition& TranslationSource::definition(int key) const {
    if (own_) {
        if (const auto* entry = own_->entry(key)) {
            return *entry;
        }
    }
    // The English table is the last resort, so the key must be one that it holds.
    return *english_->entry(key);
}

QString TranslationSource::render(const std::vector<TranslationPiece>& pieces,
                                  const std::vector<QString>& values) const {
    QString out;
    for (const auto& piece : pieces) {
        switch (piece.kind) {
            case TranslationPiece::Kind::literal:
                out += piece.text;
                break;
            case TranslationPiece::Kind::parameter:
                // An index outside the supplied values adds nothing; text() supplies none, so a
                // parameter piece in a composed text vanishes.
                if (piece.parameter >= 0 && static_cast<size_t>(piece.parameter) < values.size()) {
                    out += values[static_cast<size_t>(piece.parameter)];
                }
                break;
            case TranslationPiece::Kind::reference:
                // This recurses through text(), so references must not form a cycle, and a plural,
                // rich or parameterised target adds an empty string.
                out += text(piece.key);
                break;
            case TranslationPiece::Kind::link:
                out += piece.key >= 0 ? text(piece.key) : piece.text;
                break;
        }
    }
    return out;
}

QString TranslationSource::text(int key) const {
    const auto& def = definition(key);
    switch (def.kind) {
        case TranslationKind::text:
            return def.text;
        case TranslationKind::composed:
            return render(def.pieces, {});
        default:
            return {};
    }
}

QString TranslationSource::format(int key, const std::vector<QString>& values) const {
    const auto& def = definition(key);
    if (def.kind != TranslationKind::parameterised) {
        return text(key);
    }
    return render(def.pieces, values);
}

QString TranslationSource::renderPlural(
    int key, const QString& count,
    const std::function<std::optional<PluralCategory>(const PluralFormSet&)>& choose) const {
    const auto& def = definition(key);
    if (def.kind != TranslationKind::plural) {
        return {};
    }
    PluralFormSet supplied{};
    for (size_t i = 0; i < def.forms.size(); ++i) {
        supplied[i] = def.forms[i].has_value();
    }
    // The chooser sees which forms exist and must pick one of them, because the chosen form is
    // dereferenced below. The count is then the only value, at parameter index 0.
    const auto category = choose(supplied);
    if (!category) {
        return count;
    }
    return render(*def.forms[static_cast<size_t>(*category)], {count});
}

QString TranslationSource::plural(int key, qint64 n) const {
    return renderPlural(key, QString::number(n), [&](const PluralFormSet& supplied) {
        return PluralResolver::choose(locale_.languageCode(), n, supplied);
    });
}

QString TranslationSource::plural(int key, double n) const {
    return renderPlural(key, QString::number(n, 'g', QLocale::FloatingPointShortest),
                        [&](const PluralFormSet& supplied) {
                            // The number itself plays no part in this choice: 2.0 is written "2"
                            // but still goes through the fractional rule.
                            return PluralResolver::chooseFractional(locale_.languageCode(),
                                                                    supplied);
                        });
}

TextSpan TranslationSource::rich(int key, const std::vector<SpanBuilder>& links) const {
    const auto& def = definition(key);
    TextSpan outer;
    if (def.kind != TranslationKind::rich) {
        return outer;
    }
    for (const auto& piece : def.pieces) {
        if (piece.kind != TranslationPiece::Kind::link) {
            outer.children.push_back(TextSpan{piece.text, {}, {}});
            continue;
        }
        const QString linkText = piece.key >= 0 ? text(piece.key) : piece.text;
        // An index of -1 becomes a huge unsigned number and fails the range test, so a link
        // without a builder still shows its text as a plain span.
        const auto index = static_cast<size_t>(piece.parameter);
        if (index < links.size() && links[index]) {
            outer.children.push_back(links[index](linkText));
        } else {
            outer.children.push_back(TextSpan{linkText, {}, {}});
        }
    }
    return outer;
}

}  // namespace velqor
