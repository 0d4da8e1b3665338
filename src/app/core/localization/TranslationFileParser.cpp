#include "core/localization/TranslationFileParser.h"

#include <algorithm>

#include <QSet>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

bool isIdentifierStart(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isIdentifierPart(QChar c) {
    return isIdentifierStart(c) || (c >= u'0' && c <= u'9');
}

// [A-Za-z_][A-Za-z0-9_]*, scanned by hand: start-up parses the base table,
// and a regular expression there would load and compile the regex engine
// for nothing else.
bool isIdentifier(QStringView name) {
    if (name.isEmpty() || !isIdentifierStart(name.front())) {
        return false;
    }
    return std::all_of(name.begin() + 1, name.end(), isIdentifierPart);
}

bool isEntryObject(const Json& value) {
    if (!value.is_object()) {
        return false;
    }
    for (const auto& item : value.items()) {
        if (!item.key().empty() && item.key()[0] == '@') {
            return true;
        }
    }
    return false;
}

// A key path with the JSON value of its entry, in file order.
struct RawEntry {
    QString path;
    const Json* value = nullptr;
};

// Parses the document; a key repeated inside one object is an error (the
// JSON reader would otherwise keep one of them silently).
tl::expected<Json, QStringList> readDocument(const QByteArray& bytes) {
    QStringList errors;
    std::vector<std::set<std::string>> seen;
    const auto callback = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                seen.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                if (!seen.empty()) {
                    seen.pop_back();
                }
                break;
            case Json::parse_event_t::key:
                if (!seen.empty() && !seen.back().insert(parsed.get<std::string>()).second) {
                    errors
                        << QStringLiteral("duplicate key [%1]").arg(qs(parsed.get<std::string>()));
                }
                break;
            default:
                break;
        }
        return true;
    };
    Json document;
    try {
        document = Json::parse(bytes.constBegin(), bytes.constEnd(), callback);
    } catch (const Json::exception& e) {
        return tl::unexpected(QStringList{QStringLiteral("not valid JSON: %1").arg(e.what())});
    }
    if (!errors.isEmpty()) {
        return tl::unexpected(errors);
    }
    if (!document.is_object()) {
        return tl::unexpected(QStringList{QStringLiteral("the top level is not an object")});
    }
    return document;
}

// Walks the groups of a document and lists its entries in file order.
void collect(const Json& group, const QString& prefix, std::vector<RawEntry>& out,
             QStringList& errors) {
    if (group.empty()) {
        errors << QStringLiteral("group [%1] is empty").arg(prefix);
        return;
    }
    for (const auto& item : group.items()) {
        const QString segment = qs(item.key());
        if (prefix.isEmpty() && segment.startsWith(QLatin1Char('@'))) {
            continue;  // metadata of the file
        }
        if (segment.startsWith(QLatin1Char('@'))) {
            errors << QStringLiteral("unexpected [%1] in group [%2]").arg(segment, prefix);
            continue;
        }
        const QString path = prefix.isEmpty() ? segment : prefix + QLatin1Char('.') + segment;
        const Json& value = item.value();
        const bool isGroup = value.is_object() && !isEntryObject(value);
        if (isGroup) {
            if (!isIdentifier(segment)) {
                errors << QStringLiteral("group name [%1] is not an identifier").arg(path);
                continue;
            }
            collect(value, path, out, errors);
            continue;
        }
        if (!segment.isEmpty() && !isIdentifier(segment)) {
            errors << QStringLiteral("key name [%1] is not an identifier").arg(path);
            continue;
        }
        if (prefix.isEmpty()) {
            errors << QStringLiteral("key [%1] stands outside every group").arg(path);
            continue;
        }
        if (!value.is_string() && !value.is_object()) {
            errors << QStringLiteral("key [%1] is neither a text nor an entry").arg(path);
            continue;
        }
        out.push_back({path, &value});
    }
}

tl::expected<QStringList, QString> readPathList(const Json& document, const char* name) {
    QStringList list;
    const auto it = document.find(name);
    if (it == document.end()) {
        return list;
    }
    if (!it->is_array()) {
        return tl::unexpected(QStringLiteral("[%1] is not a list").arg(QLatin1String(name)));
    }
    for (const auto& item : *it) {
        if (!item.is_string()) {
            return tl::unexpected(
                QStringLiteral("[%1] holds something other than a text").arg(QLatin1String(name)));
        }
        list << qs(item.get<std::string>());
    }
    return list;
}

std::optional<TranslationKind> kindOf(const Json& value) {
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

int parameterIndex(const std::vector<TranslationParameter>& parameters, const QString& name) {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Reads one file's entries. `schema` is null while the base file itself is
// read: its parameters come from the entries, and references are checked
// against `paths`.
class EntryReader {
  public:
    EntryReader(QString path, const QHash<QString, int>& index,
                const std::vector<TranslationParameter>* parameters, bool isBase)
        : path_(std::move(path)), index_(index), parameters_(parameters), isBase_(isBase) {}

    QStringList errors;
    std::vector<TranslationParameter> declared;  // base file only

    std::optional<TranslationDefinition> read(const Json& value) {
        const auto kind = kindOf(value);
        if (!kind) {
            fail(QStringLiteral("must be exactly one of @template, @plural, @rich, @compose"));
            return std::nullopt;
        }
        TranslationDefinition def;
        def.kind = *kind;
        if (def.kind == TranslationKind::text) {
            def.text = qs(value.get<std::string>());
            return def;
        }
        if (!checkEntryKeys(value, def.kind)) {
            return std::nullopt;
        }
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
        if (!errors.isEmpty()) {
            return std::nullopt;
        }
        return def;
    }

  private:
    QString path_;
    const QHash<QString, int>& index_;
    const std::vector<TranslationParameter>* parameters_;
    bool isBase_;
    std::vector<TranslationParameter> links_;  // base file: the links of a rich entry

    void fail(const QString& message) { errors << QStringLiteral("[%1] %2").arg(path_, message); }

    bool checkEntryKeys(const Json& value, TranslationKind kind) {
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
                fail(QStringLiteral("holds the unknown field [%1]").arg(qs(key)));
                return false;
            }
        }
        if (kinds != 1) {
            fail(QStringLiteral("must be exactly one of @template, @plural, @rich, @compose"));
            return false;
        }
        return true;
    }

    bool readDeclaredParameters(const Json& value) {
        const auto it = value.find("@params");
        if (it == value.end() || !it->is_object() || it->empty()) {
            fail(QStringLiteral("declares no parameters (@params)"));
            return false;
        }
        for (const auto& item : it->items()) {
            const QString name = qs(item.key());
            if (!isIdentifier(name)) {
                fail(QStringLiteral("parameter name [%1] is not an identifier").arg(name));
                return false;
            }
            const std::string type =
                item.value().is_string() ? item.value().get<std::string>() : "";
            TranslationParameter parameter{name, TranslationParameter::Type::any};
            if (type == "int") {
                parameter.type = TranslationParameter::Type::integer;
            } else if (type == "text") {
                parameter.type = TranslationParameter::Type::text;
            } else if (type != "any") {
                fail(QStringLiteral("parameter [%1] has a type other than int, text or any")
                         .arg(name));
                return false;
            }
            declared.push_back(parameter);
        }
        return true;
    }

    // Splits "Delay: {delay}ms" into pieces; "{name}" must name a parameter.
    // A brace that does not open "{identifier}" is literal text.
    std::vector<TranslationPiece> readTemplate(const QString& text, QSet<int>& used) {
        std::vector<TranslationPiece> pieces;
        qsizetype from = 0;
        for (qsizetype open = text.indexOf(u'{'); open >= 0; open = text.indexOf(u'{', open + 1)) {
            qsizetype end = open + 1;
            while (end < text.size() && isIdentifierPart(text.at(end))) {
                ++end;
            }
            if (end == open + 1 || !isIdentifierStart(text.at(open + 1)) || end >= text.size() ||
                text.at(end) != u'}') {
                continue;
            }
            const QString name = text.sliced(open + 1, end - open - 1);
            const int index = parameterIndex(*parameters_, name);
            if (index < 0) {
                fail(QStringLiteral("uses the unknown parameter [%1]").arg(name));
                open = end;
                continue;
            }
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

    void checkAllUsed(const QSet<int>& used) {
        if (!isBase_) {
            return;  // a locale may leave a value out (a form that spells out the count)
        }
        for (size_t i = 0; i < parameters_->size(); ++i) {
            if (!used.contains(static_cast<int>(i))) {
                fail(QStringLiteral("never uses its parameter [%1]").arg((*parameters_)[i].name));
            }
        }
    }

    void readTemplateEntry(const Json& value, TranslationDefinition& def) {
        const Json& text = value.at("@template");
        if (!text.is_string()) {
            fail(QStringLiteral("@template is not a text"));
            return;
        }
        QSet<int> used;
        def.pieces = readTemplate(qs(text.get<std::string>()), used);
        checkAllUsed(used);
    }

    void readPluralEntry(const Json& value, TranslationDefinition& def) {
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
        for (const auto& item : forms.items()) {
            const auto category = pluralCategoryFromName(qs(item.key()));
            if (!category) {
                fail(QStringLiteral("has the unknown plural form [%1]").arg(qs(item.key())));
                continue;
            }
            if (!item.value().is_string()) {
                fail(QStringLiteral("plural form [%1] is not a text").arg(qs(item.key())));
                continue;
            }
            def.forms[static_cast<size_t>(*category)] =
                readTemplate(qs(item.value().get<std::string>()), used);
        }
        if (!def.forms[static_cast<size_t>(PluralCategory::other)]) {
            fail(QStringLiteral("has no [other] plural form"));
        }
    }

    // A reference must name a constant text or a composed text.
    int readReference(const Json& value) {
        if (!value.is_string()) {
            fail(QStringLiteral("has a reference that is not a key path"));
            return -1;
        }
        const QString target = qs(value.get<std::string>());
        const int key = index_.value(target, -1);
        if (key < 0) {
            fail(QStringLiteral("refers to the unknown key [%1]").arg(target));
        }
        return key;
    }

    void readRichEntry(const Json& value, TranslationDefinition& def) {
        const Json& spans = value.at("@rich");
        if (!spans.is_array() || spans.empty()) {
            fail(QStringLiteral("@rich is not a list of spans"));
            return;
        }
        QSet<int> usedLinks;
        for (const auto& span : spans) {
            if (span.is_string()) {
                def.pieces.push_back(
                    {TranslationPiece::Kind::literal, qs(span.get<std::string>()), -1, -1});
                continue;
            }
            if (!span.is_object() || !span.contains("@link") || !span.at("@link").is_string() ||
                span.size() != 2 || (span.contains("@text") == span.contains("@ref"))) {
                fail(
                    QStringLiteral("has a span that is neither a text nor "
                                   "{\"@link\": name, \"@text\"|\"@ref\": ...}"));
                continue;
            }
            const QString name = qs(span.at("@link").get<std::string>());
            if (!isIdentifier(name)) {
                fail(QStringLiteral("link name [%1] is not an identifier").arg(name));
                continue;
            }
            TranslationPiece piece{TranslationPiece::Kind::link, {}, -1, -1};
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
                piece.text = qs(span.at("@text").get<std::string>());
            } else {
                piece.key = readReference(span.at("@ref"));
            }
            def.pieces.push_back(piece);
        }
        if (isBase_) {
            declared = links_;
            if (links_.empty()) {
                fail(QStringLiteral("is a rich text without links"));
            }
        } else if (usedLinks.size() != static_cast<qsizetype>(parameters_->size())) {
            fail(QStringLiteral("does not build every link of the English entry"));
        }
    }

    void readComposedEntry(const Json& value, TranslationDefinition& def) {
        const Json& parts = value.at("@compose");
        if (!parts.is_array() || parts.empty()) {
            fail(QStringLiteral("@compose is not a list of parts"));
            return;
        }
        bool hasReference = false;
        for (const auto& part : parts) {
            if (part.is_string()) {
                def.pieces.push_back(
                    {TranslationPiece::Kind::literal, qs(part.get<std::string>()), -1, -1});
            } else if (part.is_object() && part.size() == 1 && part.contains("@ref")) {
                def.pieces.push_back(
                    {TranslationPiece::Kind::reference, {}, -1, readReference(part.at("@ref"))});
                hasReference = true;
            } else {
                fail(QStringLiteral("has a part that is neither a text nor {\"@ref\": key}"));
            }
        }
        if (!hasReference) {
            fail(QStringLiteral("is a composed text without a reference"));
        }
    }
};

// The key an entry refers to through its pieces (references and link texts).
std::vector<int> referencesOf(const TranslationDefinition& def) {
    std::vector<int> keys;
    for (const auto& piece : def.pieces) {
        if (piece.key >= 0) {
            keys.push_back(piece.key);
        }
    }
    return keys;
}

// References must point at constant or composed texts and must not loop,
// looking at the entries as a tree sees them: the locale's own entry where
// it has one, else the base entry.
void checkReferences(const TranslationSchema& schema,
                     const std::function<const TranslationDefinition*(int)>& effective,
                     QStringList& errors) {
    const int count = schema.size();
    for (int key = 0; key < count; ++key) {
        const auto* def = effective(key);
        if (def == nullptr) {
            continue;
        }
        for (int target : referencesOf(*def)) {
            const auto kind = schema.key(target).kind;
            if (kind != TranslationKind::text && kind != TranslationKind::composed) {
                errors << QStringLiteral("[%1] refers to [%2], which is not a constant text")
                              .arg(schema.key(key).path, schema.key(target).path);
            }
        }
    }
    if (!errors.isEmpty()) {
        return;
    }
    // 0 = unvisited, 1 = on the current path, 2 = done
    std::vector<int> state(static_cast<size_t>(count), 0);
    std::function<bool(int)> visit = [&](int key) {
        auto& mark = state[static_cast<size_t>(key)];
        if (mark == 2) {
            return true;
        }
        if (mark == 1) {
            errors << QStringLiteral("[%1] refers to itself through other entries")
                          .arg(schema.key(key).path);
            return false;
        }
        mark = 1;
        if (const auto* def = effective(key)) {
            for (int target : referencesOf(*def)) {
                if (!visit(target)) {
                    return false;
                }
            }
        }
        mark = 2;
        return true;
    };
    for (int key = 0; key < count; ++key) {
        if (!visit(key)) {
            return;
        }
    }
}

// The shape a locale entry must share with its English entry, checked when
// the build checks a table: a composed entry embeds the entries English
// embeds, in the same order, with a line break right before each embedded
// entry where English has one; a rich entry builds its links in the English
// order, and a link that shows another entry shows the same one; a template
// uses every parameter of English.
void checkShapeAgainstEnglish(const TranslationSchema& schema, const LocaleTable& table,
                              const LocaleTable& base, QStringList& errors) {
    const auto pathOf = [&](int key) { return schema.key(key).path; };
    const auto pieceKeys = [](const TranslationDefinition& def, TranslationPiece::Kind kind) {
        std::vector<int> keys;
        for (const auto& piece : def.pieces) {
            if (piece.kind == kind) {
                keys.push_back(piece.key);
            }
        }
        return keys;
    };
    const auto joinPaths = [&](const std::vector<int>& keys) {
        QStringList paths;
        for (int key : keys) {
            paths << QStringLiteral("[%1]").arg(pathOf(key));
        }
        return paths.isEmpty() ? QStringLiteral("nothing") : paths.join(QStringLiteral(", "));
    };
    // Keys embedded right after a literal ending in a line break.
    const auto brokenBefore = [](const TranslationDefinition& def) {
        std::vector<int> keys;
        for (size_t i = 1; i < def.pieces.size(); ++i) {
            const auto& before = def.pieces[i - 1];
            if (def.pieces[i].kind == TranslationPiece::Kind::reference &&
                before.kind == TranslationPiece::Kind::literal &&
                before.text.endsWith(QLatin1Char('\n'))) {
                keys.push_back(def.pieces[i].key);
            }
        }
        return keys;
    };
    for (int key = 0; key < schema.size(); ++key) {
        const auto* own = table.entry(key);
        const auto* english = base.entry(key);
        if (own == nullptr || english == nullptr) {
            continue;
        }
        const QString& path = pathOf(key);
        switch (schema.key(key).kind) {
            case TranslationKind::composed: {
                const auto ownKeys = pieceKeys(*own, TranslationPiece::Kind::reference);
                const auto englishKeys = pieceKeys(*english, TranslationPiece::Kind::reference);
                if (ownKeys != englishKeys) {
                    errors << QStringLiteral("[%1] embeds %2, but English embeds %3")
                                  .arg(path, joinPaths(ownKeys), joinPaths(englishKeys));
                    break;
                }
                const auto ownBreaks = brokenBefore(*own);
                for (int embedded : brokenBefore(*english)) {
                    if (std::find(ownBreaks.begin(), ownBreaks.end(), embedded) ==
                        ownBreaks.end()) {
                        errors << QStringLiteral(
                                      "[%1] needs a line break right before the embedded [%2]")
                                      .arg(path, pathOf(embedded));
                    }
                }
                break;
            }
            case TranslationKind::rich: {
                std::vector<std::pair<int, int>> ownLinks;
                std::vector<std::pair<int, int>> englishLinks;
                for (const auto& piece : own->pieces) {
                    if (piece.kind == TranslationPiece::Kind::link) {
                        ownLinks.emplace_back(piece.parameter, piece.key);
                    }
                }
                for (const auto& piece : english->pieces) {
                    if (piece.kind == TranslationPiece::Kind::link) {
                        englishLinks.emplace_back(piece.parameter, piece.key);
                    }
                }
                const auto& parameters = schema.key(key).parameters;
                const auto linkOrder = [&](const std::vector<std::pair<int, int>>& links) {
                    QStringList names;
                    for (const auto& link : links) {
                        names << QStringLiteral("[%1]").arg(
                            parameters[static_cast<size_t>(link.first)].name);
                    }
                    return names.join(QStringLiteral(", "));
                };
                bool sameOrder = ownLinks.size() == englishLinks.size();
                for (size_t i = 0; sameOrder && i < ownLinks.size(); ++i) {
                    sameOrder = ownLinks[i].first == englishLinks[i].first;
                }
                if (!sameOrder) {
                    errors << QStringLiteral("[%1] builds its links as %2, but English as %3")
                                  .arg(path, linkOrder(ownLinks), linkOrder(englishLinks));
                    break;
                }
                for (size_t i = 0; i < ownLinks.size(); ++i) {
                    const int shown = englishLinks[i].second;
                    if (shown >= 0 && ownLinks[i].second != shown) {
                        errors << QStringLiteral("[%1] link [%2] must show the entry [%3]")
                                      .arg(path,
                                           parameters[static_cast<size_t>(ownLinks[i].first)].name,
                                           pathOf(shown));
                    }
                }
                break;
            }
            case TranslationKind::parameterised: {
                const auto& parameters = schema.key(key).parameters;
                for (size_t p = 0; p < parameters.size(); ++p) {
                    const bool used = std::any_of(
                        own->pieces.begin(), own->pieces.end(), [&](const TranslationPiece& piece) {
                            return piece.kind == TranslationPiece::Kind::parameter &&
                                   piece.parameter == static_cast<int>(p);
                        });
                    if (!used) {
                        errors << QStringLiteral("[%1] does not use the parameter [%2]")
                                      .arg(path, parameters[p].name);
                    }
                }
                break;
            }
            case TranslationKind::text:
            case TranslationKind::plural:
                break;
        }
    }
}

}  // namespace

tl::expected<LocaleTable, QStringList> TranslationFileParser::parseBase(const QByteArray& json) {
    auto document = readDocument(json);
    if (!document) {
        return tl::unexpected(document.error());
    }
    QStringList errors;
    for (const auto& item : document->items()) {
        const auto& key = item.key();
        if (!key.empty() && key[0] == '@' && key != "@englishOnly" && key != "@keyPathOnly") {
            errors << QStringLiteral("unknown file field [%1]").arg(qs(key));
        }
    }
    std::vector<RawEntry> raw;
    collect(*document, QString(), raw, errors);
    auto englishOnly = readPathList(*document, "@englishOnly");
    auto keyPathOnly = readPathList(*document, "@keyPathOnly");
    if (!englishOnly) {
        errors << englishOnly.error();
    }
    if (!keyPathOnly) {
        errors << keyPathOnly.error();
    }
    if (!errors.isEmpty()) {
        return tl::unexpected(errors);
    }

    QHash<QString, int> index;
    for (size_t i = 0; i < raw.size(); ++i) {
        index.insert(raw[i].path, static_cast<int>(i));
    }
    // No key path may also be a group path (a reader could not tell them apart).
    for (const auto& entry : raw) {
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
        EntryReader reader(entry.path, index, nullptr, true);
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
    if (!errors.isEmpty()) {
        return tl::unexpected(errors);
    }

    LocaleTable table;
    table.schema = std::make_shared<const TranslationSchema>(std::move(keys), *keyPathOnly);
    table.entries = std::move(entries);
    checkReferences(
        *table.schema, [&](int key) { return table.entry(key); }, errors);
    if (!errors.isEmpty()) {
        return tl::unexpected(errors);
    }
    return table;
}

tl::expected<LocaleTable, QStringList> TranslationFileParser::parseLocale(const QByteArray& json,
                                                                          const LocaleTable& base,
                                                                          bool requireComplete) {
    auto document = readDocument(json);
    if (!document) {
        return tl::unexpected(document.error());
    }
    const TranslationSchema& schema = *base.schema;
    QStringList errors;
    for (const auto& item : document->items()) {
        if (!item.key().empty() && item.key()[0] == '@') {
            errors << QStringLiteral("unknown file field [%1]").arg(qs(item.key()));
        }
    }
    std::vector<RawEntry> raw;
    collect(*document, QString(), raw, errors);

    LocaleTable table;
    table.schema = base.schema;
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
        const auto kind = kindOf(*entry.value);
        if (kind && *kind != info.kind) {
            errors << QStringLiteral("[%1] is a %2, but English has a %3")
                          .arg(entry.path, kindName(*kind), kindName(info.kind));
            continue;
        }
        EntryReader reader(entry.path, schema.index(), &info.parameters, false);
        auto def = reader.read(*entry.value);
        errors << reader.errors;
        table.entries[static_cast<size_t>(key)] = std::move(def);
    }
    if (requireComplete) {
        for (int key = 0; key < schema.size(); ++key) {
            const auto& info = schema.key(key);
            if (!info.englishOnly && !table.entries[static_cast<size_t>(key)]) {
                errors << QStringLiteral("[%1] is missing").arg(info.path);
            }
        }
    }
    if (!errors.isEmpty()) {
        return tl::unexpected(errors);
    }
    checkReferences(
        schema,
        [&](int key) {
            const auto* own = table.entry(key);
            return own != nullptr ? own : base.entry(key);
        },
        errors);
    if (requireComplete) {
        checkShapeAgainstEnglish(schema, table, base, errors);
    }
    if (!errors.isEmpty()) {
        return tl::unexpected(errors);
    }
    return table;
}

}  // namespace velqor
