/*
 * Turns the JSON value of one key into a definition made of pieces, in which parameters, links and
 * references are stored as numbers instead of names. read finds the kind, checks the fields, then
 * hands over to the method for that kind; these add to a shared error list, and a single error
 * makes read return nothing. For a base entry the reader also collects the parameters or links the
 * entry declares, and the caller takes them from `declared` afterwards. The list of errors and the
 * declared names are not cleared between calls, so each entry needs a reader of its own.
 */
#include "core/localization/TranslationEntryReader.h"

#include "core/localization/TranslationDocument.h"

namespace velqor {

namespace {

// Gives the position in the list, which is the number a piece stores, or -1 when the name is not
// there.
int parameterIndex(const std::vector<TranslationParameter>& parameters, const QString& name) {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

// Looks for the marker fields in a fixed order and stops at the first, so an object with both
// @template and @plural counts as a template here; checkEntryKeys is what rejects the second
// marker. A value that is neither a string nor an object has no kind, as contains gives false for
// it.
std::optional<TranslationKind> TranslationEntryReader::kindOf(const Json& value) {
    if (value.is_string()) {
        return TranslationKind::text;
    }
    if (value.contains("@template")) {
        return TranslationKind::parameterised;
    }
    if (value.contains("@plural")) {
        return TranslationKind::plural;
    }
    if (value.contains("@rich")) {
        return TranslationKind::rich;
    }
    if (value.contains("@compose")) {
        return TranslationKind::composed;
    }
    return std::nullopt;
}

std::optional<TranslationDefinition> TranslationEntryReader::read(const Json& value) {
    const auto kind = kindOf(value);
    if (!kind) {
        fail(QStringLiteral("must be exactly one of @template, @plural, @rich, @compose"));
        return std::nullopt;
    }
    TranslationDefinition def;
    def.kind = *kind;
    // A constant text is a bare JSON string without fields, so it must leave before the steps
    // below, which expect an object.
    if (def.kind == TranslationKind::text) {
        def.text = QString::fromStdString(value.get<std::string>());
        return def;
    }
    if (!checkEntryKeys(value, def.kind)) {
        return std::nullopt;
    }
    // The base file passes no parameter list, yet readTemplate and readPluralEntry look names up
    // through parameters_. It therefore has to point at the entry's own declarations before either
    // runs. A locale keeps the list it was given, and a base rich entry collects its links
    // separately.
    if (isBase_ &&
        (def.kind == TranslationKind::parameterised || def.kind == TranslationKind::plural)) {
        if (!readDeclaredParameters(value)) {
            return std::nullopt;
        }
        parameters_ = &declared;
    }
    switch (def.kind) {
        case TranslationKind::parameterised:
            readTemplateEntry(value, def);
            break;
        case TranslationKind::plural:
            readPluralEntry(value, def);
            break;
        case TranslationKind::rich:
            readRichEntry(value, def);
            break;
        case TranslationKind::composed:
            readComposedEntry(value, def);
            break;
        case TranslationKind::text:
            break;
    }
    // The methods above go on after many errors and may leave a partly filled definition, with a
    // reference of -1 for example; it must not get out.
    if (!errors.isEmpty()) {
        return std::nullopt;
    }
    return def;
}

// Stops at the first wrong field. Counting the markers rather than trusting kindOf catches an
// entry that has two of them.
bool TranslationEntryReader::checkEntryKeys(const Json& value, TranslationKind kind) {
    int kinds = 0;
    for (const auto& item : value.items()) {
        const auto& key = item.key();
        if (key == "@template" || key == "@plural" || key == "@rich" || key == "@compose") {
            ++kinds;
        } else if (key == "@params") {
            if (!isBase_) {
                fail(QStringLiteral("names parameters; a locale takes them from English"));
                return false;
            }
            if (kind != TranslationKind::parameterised && kind != TranslationKind::plural) {
                fail(QStringLiteral("names parameters, which only templates and plurals take"));
                return false;
            }
        } else {
            fail(QStringLiteral("holds the unknown field [%1]").arg(QString::fromStdString(key)));
            return false;
        }
    }
    if (kinds != 1) {
        fail(QStringLiteral("must be exactly one of @template, @plural, @rich, @compose"));
        return false;
    }
    return true;
}

// The order of @params in the file sets the numbers: {"delay": "int", "name": "text"} makes delay
// 0 and name 1. Pieces store these numbers, and locale entries are read against the same list.
bool TranslationEntryReader::readDeclaredParameters(const Json& value) {
    const auto it = value.find("@params");
    if (it == value.end() || !it->is_object() || it->empty()) {
        fail(QStringLiteral("declares no parameters (@params)"));
        return false;
    }
    for (const auto& item : it->items()) {
        const QString name = QString::fromStdString(item.key());
        if (!TranslationDocument::isIdentifier(name)) {
            fail(QStringLiteral("parameter name [%1] is not an identifier").arg(name));
            return false;
        }
        // A type that is not a string becomes an empty one, which matches none of the three names
        // and so ends in the error below.
        const std::string type = item.value().is_string() ? item.value().get<std::string>() : "";
        TranslationParameter parameter{name, TranslationParameter::Type::any};
        if (type == "int") {
            parameter.type = TranslationParameter::Type::integer;
        } else if (type == "text") {
            parameter.type = TranslationParameter::Type::text;
        } else if (type != "any") {
            fail(QStringLiteral("parameter [%1] has a type other than int, text or any").arg(name));
            return false;
        }
        declared.push_back(parameter);
    }
    return true;
}

// Splits "Delay: {delay}ms" into pieces; "{name}" must name a parameter.
// A brace that does not open "{identifier}" is literal text.
std::vector<TranslationPiece> TranslationEntryReader::readTemplate(const QString& text,
                                                                   QSet<int>& used) {
    std::vector<TranslationPiece> pieces;
    qsizetype from = 0;
    // For "Delay: {delay}ms" the brace is found at 7 and the name ends at 13. That gives the
    // literal "Delay: ", parameter 0 and, with `from` now at 14, the literal "ms".
    for (qsizetype open = text.indexOf(u'{'); open >= 0; open = text.indexOf(u'{', open + 1)) {
        qsizetype end = open + 1;
        while (end < text.size() && isIdentifierPart(text.at(end))) {
            ++end;
        }
        // The first test must come first: when the brace is the last character it is true, and
        // text.at(open + 1) would be out of range. The third guards text.at(end) in the same way.
        if (end == open + 1 || !isIdentifierStart(text.at(open + 1)) || end >= text.size() ||
            text.at(end) != u'}') {
            // `from` stays where it is, so the brace becomes part of the next literal. In "{{n}"
            // the first brace is skipped and the second opens the parameter, which gives the
            // literal "{" and then n.
            continue;
        }
        const QString name = text.sliced(open + 1, end - open - 1);
        const int index = parameterIndex(*parameters_, name);
        if (index < 0) {
            fail(QStringLiteral("uses the unknown parameter [%1]").arg(name));
            open = end;
            continue;
        }
        // No empty literal is stored, so "{a}{b}" gives just two pieces and an empty text gives
        // none.
        if (open > from) {
            pieces.push_back(
                {TranslationPiece::Kind::literal, text.mid(from, open - from), -1, -1});
        }
        pieces.push_back({TranslationPiece::Kind::parameter, {}, index, -1});
        used.insert(index);
        from = end + 1;
        open = end;
    }
    if (from < text.size()) {
        pieces.push_back({TranslationPiece::Kind::literal, text.mid(from), -1, -1});
    }
    return pieces;
}

// An English template that leaves out a declared parameter is an error, as callers would pass a
// value that is never shown.
void TranslationEntryReader::checkAllUsed(const QSet<int>& used) {
    if (!isBase_) {
        return;  // a locale may leave a value out (a form that spells out the count)
    }
    for (size_t i = 0; i < parameters_->size(); ++i) {
        if (!used.contains(static_cast<int>(i))) {
            fail(QStringLiteral("never uses its parameter [%1]").arg((*parameters_)[i].name));
        }
    }
}

void TranslationEntryReader::readTemplateEntry(const Json& value, TranslationDefinition& def) {
    const Json& text = value.at("@template");
    if (!text.is_string()) {
        fail(QStringLiteral("@template is not a text"));
        return;
    }
    QSet<int> used;
    def.pieces = readTemplate(QString::fromStdString(text.get<std::string>()), used);
    checkAllUsed(used);
}

void TranslationEntryReader::readPluralEntry(const Json& value, TranslationDefinition& def) {
    // The form is chosen by a number, so the one parameter has to be an integer. For a locale this
    // tests the English parameters.
    if (parameters_->size() != 1 ||
        parameters_->front().type != TranslationParameter::Type::integer) {
        fail(QStringLiteral("a plural takes exactly one integer parameter"));
        return;
    }
    const Json& forms = value.at("@plural");
    if (!forms.is_object()) {
        fail(QStringLiteral("@plural is not an object of forms"));
        return;
    }
    QSet<int> used;
    // A wrong form is noted and skipped, so the remaining forms are still checked.
    for (const auto& item : forms.items()) {
        const auto category = pluralCategoryFromName(QString::fromStdString(item.key()));
        if (!category) {
            fail(QStringLiteral("has the unknown plural form [%1]")
                     .arg(QString::fromStdString(item.key())));
            continue;
        }
        if (!item.value().is_string()) {
            fail(QStringLiteral("plural form [%1] is not a text")
                     .arg(QString::fromStdString(item.key())));
            continue;
        }
        // An empty text still fills its slot, with a list of no pieces, so "zero": "" differs from
        // having no zero form at all.
        def.forms[static_cast<size_t>(*category)] =
            readTemplate(QString::fromStdString(item.value().get<std::string>()), used);
    }
    // The one form every plural must supply, in the base file and in a locale alike.
    if (!def.forms[static_cast<size_t>(PluralCategory::other)]) {
        fail(QStringLiteral("has no [other] plural form"));
    }
}

// A reference must name a constant text or a composed text.
int TranslationEntryReader::readReference(const Json& value) {
    if (!value.is_string()) {
        fail(QStringLiteral("has a reference that is not a key path"));
        return -1;
    }
    const QString target = QString::fromStdString(value.get<std::string>());
    // The index holds every key path before the first entry is read, so a reference may point
    // further down the file. Only existence is tested here; the kind of the target and loops are
    // left to TranslationCrossChecks::checkReferences, which needs all entries.
    const int key = index_.value(target, -1);
    if (key < 0) {
        fail(QStringLiteral("refers to the unknown key [%1]").arg(target));
    }
    return key;
}

void TranslationEntryReader::readRichEntry(const Json& value, TranslationDefinition& def) {
    const Json& spans = value.at("@rich");
    if (!spans.is_array() || spans.empty()) {
        fail(QStringLiteral("@rich is not a list of spans"));
        return;
    }
    QSet<int> usedLinks;
    for (const auto& span : spans) {
        if (span.is_string()) {
            def.pieces.push_back({TranslationPiece::Kind::literal,
                                  QString::fromStdString(span.get<std::string>()), -1, -1});
            continue;
        }
        // With exactly two fields, @link and one of @text and @ref, there is no room for an
        // unknown field. The comparison of the two contains calls is true when both or neither are
        // present.
        if (!span.is_object() || !span.contains("@link") || !span.at("@link").is_string() ||
            span.size() != 2 || (span.contains("@text") == span.contains("@ref"))) {
            fail(
                QStringLiteral("has a span that is neither a text nor "
                               "{\"@link\": name, \"@text\"|\"@ref\": ...}"));
            continue;
        }
        const QString name = QString::fromStdString(span.at("@link").get<std::string>());
        if (!TranslationDocument::isIdentifier(name)) {
            fail(QStringLiteral("link name [%1] is not an identifier").arg(name));
            continue;
        }
        TranslationPiece piece{TranslationPiece::Kind::link, {}, -1, -1};
        // English numbers its links by first appearance, and a repeated name keeps its number:
        // links a, b, a become 0, 1, 0. A locale looks names up in that list, so it may build
        // links in another order here but cannot add one.
        if (isBase_) {
            piece.parameter = parameterIndex(links_, name);
            if (piece.parameter < 0) {
                links_.push_back({name, TranslationParameter::Type::link});
                piece.parameter = static_cast<int>(links_.size()) - 1;
            }
        } else {
            piece.parameter = parameterIndex(*parameters_, name);
            if (piece.parameter < 0) {
                fail(QStringLiteral("uses the unknown link [%1]").arg(name));
                continue;
            }
        }
        usedLinks.insert(piece.parameter);
        if (span.contains("@text")) {
            if (!span.at("@text").is_string()) {
                fail(QStringLiteral("link [%1] has a text that is not a text").arg(name));
                continue;
            }
            piece.text = QString::fromStdString(span.at("@text").get<std::string>());
        } else {
            piece.key = readReference(span.at("@ref"));
        }
        def.pieces.push_back(piece);
    }
    if (isBase_) {
        // Hands the links to the caller as the entry's parameters, which is where locale entries
        // get theirs.
        declared = links_;
        if (links_.empty()) {
            fail(QStringLiteral("is a rich text without links"));
        }
    } else if (usedLinks.size() != static_cast<qsizetype>(parameters_->size())) {
        // Unknown links were skipped before being counted, so the set holds only valid numbers,
        // and an equal size means that every link appears at least once.
        fail(QStringLiteral("does not build every link of the English entry"));
    }
}

void TranslationEntryReader::readComposedEntry(const Json& value, TranslationDefinition& def) {
    const Json& parts = value.at("@compose");
    if (!parts.is_array() || parts.empty()) {
        fail(QStringLiteral("@compose is not a list of parts"));
        return;
    }
    bool hasReference = false;
    for (const auto& part : parts) {
        if (part.is_string()) {
            def.pieces.push_back({TranslationPiece::Kind::literal,
                                  QString::fromStdString(part.get<std::string>()), -1, -1});
        } else if (part.is_object() && part.size() == 1 && part.contains("@ref")) {
            def.pieces.push_back(
                {TranslationPiece::Kind::reference, {}, -1, readReference(part.at("@ref"))});
            // Set even when the key is unknown, so that mistake is not reported a second time as a
            // missing reference.
            hasReference = true;
        } else {
            fail(QStringLiteral("has a part that is neither a text nor {\"@ref\": key}"));
        }
    }
    // Without a reference the parts would be one constant text, which is written as a plain
    // string.
    if (!hasReference) {
        fail(QStringLiteral("is a composed text without a reference"));
    }
}

}  // namespace velqor
