/*
 * Turns the bytes of a string-table file into a JSON tree and flattens its nested groups into
 * dotted key paths with pointers to their values. A caller runs read first, since entries and
 * pathList work on the tree it hands back, whose top level is an object by then. The recursive
 * walk notes a problem and goes on with the next item, so one run can report several. The pointers
 * lead into the caller's tree, which must outlive the list and stay unchanged.
 */
#include "core/localization/TranslationDocument.h"

#include <algorithm>
#include <set>
#include <string>

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

// Plain ASCII ranges, so a letter such as [é] is refused, which QChar::isLetter would accept.
bool isIdentifierStart(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isIdentifierPart(QChar c) {
    return isIdentifierStart(c) || (c >= u'0' && c <= u'9');
}

// One "@" field marks the whole object as an entry, even when plain names stand beside it; an
// empty object has none and so counts as a group.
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

}  // namespace

tl::expected<TranslationDocument::Json, QStringList> TranslationDocument::read(
    const QByteArray& bytes) {
    QStringList errors;
    // One set of names per open object, innermost last, so two different objects may use the same
    // name: {"a": {"x": 1}, "b": {"x": 2}} passes, {"x": 1, "x": 2} does not.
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
                    errors << QStringLiteral("duplicate key [%1]")
                                  .arg(QString::fromStdString(parsed.get<std::string>()));
                }
                break;
            default:
                break;
        }
        // Keeps the value just parsed; false would drop it from the tree. A repeated key is only
        // noted, so one run lists them all.
        return true;
    };
    Json document;
    try {
        document = Json::parse(bytes.constBegin(), bytes.constEnd(), callback);
    } catch (const Json::exception& e) {
        // A syntax error is reported alone; repeated keys noted before it are dropped.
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

std::vector<TranslationDocument::Entry> TranslationDocument::entries(const Json& document,
                                                                     QStringList& errors) {
    std::vector<Entry> out;
    collect(document, QString(), out, errors);
    return out;
}

// Walks the groups of a document and lists its entries in file order.
void TranslationDocument::collect(const Json& group, const QString& prefix, std::vector<Entry>& out,
                                  QStringList& errors) {
    if (group.empty()) {
        errors << QStringLiteral("group [%1] is empty").arg(prefix);
        return;
    }
    for (const auto& item : group.items()) {
        const QString segment = QString::fromStdString(item.key());
        if (prefix.isEmpty() && segment.startsWith(QLatin1Char('@'))) {
            continue;  // metadata of the file
        }
        if (segment.startsWith(QLatin1Char('@'))) {
            errors << QStringLiteral("unexpected [%1] in group [%2]").arg(segment, prefix);
            continue;
        }
        // Key [title] under prefix [pages.about] gives pages.about.title; an empty key gives
        // [pages.about.], ending in the dot.
        const QString path = prefix.isEmpty() ? segment : prefix + QLatin1Char('.') + segment;
        const Json& value = item.value();
        const bool isGroup = value.is_object() && !isEntryObject(value);
        if (isGroup) {
            // The empty name is no identifier either, so a nested call has a prefix that is not
            // empty, which is how the top level is told apart.
            if (!isIdentifier(segment)) {
                errors << QStringLiteral("group name [%1] is not an identifier").arg(path);
                continue;
            }
            collect(value, path, out, errors);
            continue;
        }
        // Unlike a group, a key may have an empty name.
        if (!segment.isEmpty() && !isIdentifier(segment)) {
            errors << QStringLiteral("key name [%1] is not an identifier").arg(path);
            continue;
        }
        if (prefix.isEmpty()) {
            errors << QStringLiteral("key [%1] stands outside every group").arg(path);
            continue;
        }
        // Numbers, booleans, null and lists are turned away here.
        if (!value.is_string() && !value.is_object()) {
            errors << QStringLiteral("key [%1] is neither a text nor an entry").arg(path);
            continue;
        }
        out.push_back({path, &value});
    }
}

tl::expected<QStringList, QString> TranslationDocument::pathList(const Json& document,
                                                                 const char* name) {
    QStringList list;
    const auto it = document.find(name);
    if (it == document.end()) {
        return list;
    }
    if (!it->is_array()) {
        return tl::unexpected(QStringLiteral("[%1] is not a list").arg(QLatin1String(name)));
    }
    for (const auto& item : *it) {
        // One wrong item fails the whole list rather than being skipped.
        if (!item.is_string()) {
            return tl::unexpected(
                QStringLiteral("[%1] holds something other than a text").arg(QLatin1String(name)));
        }
        list << QString::fromStdString(item.get<std::string>());
    }
    return list;
}

// [A-Za-z_][A-Za-z0-9_]*, scanned by hand: start-up parses the base table,
// and a regular expression there would load and compile the regex engine
// for nothing else.
bool TranslationDocument::isIdentifier(QStringView name) {
    if (name.isEmpty() || !isIdentifierStart(name.front())) {
        return false;
    }
    // The check above ensures a first character, so begin() + 1 is in range; for a one-letter name
    // the rest is empty and all_of gives true.
    return std::all_of(name.begin() + 1, name.end(), isIdentifierPart);
}

}  // namespace velqor
