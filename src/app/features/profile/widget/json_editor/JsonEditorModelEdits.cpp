#include "features/profile/widget/json_editor/JsonEditorModel.h"

// The edits of the tree: the options menu of a row, the inline fields, new
// members, renamed keys and "Format".

#include <QVariantMap>
#include <cstring>

#include "features/profile/widget/json_editor/JsonEditorTables.h"
#include "features/profile/widget/json_editor/JsonParseProblem.h"
#include "features/profile/widget/json_editor/JsonTextForms.h"
#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

const char* const kSnippetSeparator = "___";

bool isListOfProfileMembers(const QString& keyPath) {
    return keyPath == QStringLiteral("config.outbounds") ||
           keyPath == QStringLiteral("config.endpoints");
}

QVariantMap menuEntry(const QString& kind, const QString& label = {}, const QString& value = {},
                      const QString& icon = {}) {
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("icon"), icon}};
}

}  // namespace

// A parse of the same text may still be pending; it stays so, and reports
// at its time what it would have reported.
void JsonEditorModel::format() {
    if (view_ != QStringLiteral("text")) {
        // Nothing typed is on screen: the text view gets the document.
        writeDocumentText();
        return;
    }
    const auto text = editorText_.toStdString();
    auto parsed = platform::BoundedJson::parseOrdered(text);
    if (!parsed) {
        setParseError(true, JsonParseProblem::describe(text));
        return;
    }
    editorText_ = QString::fromStdString(JsonTextForms::stringify(*parsed));
    emit editorTextReplaced();
}

bool JsonEditorModel::editable(int row) const {
    return !readOnly_ && row >= 0 && row < rowCount();
}

QVariantList JsonEditorModel::menuEntries(int row) const {
    if (!editable(row)) {
        return {};
    }
    const auto& tables = JsonEditorTables::instance();
    const auto keyPath = pathOf(row).keyPath();
    const bool root = keyPath == QStringLiteral("config");
    const bool object = line(row).value->is_object();
    const bool list = line(row).value->is_array();
    const bool memberList = list && isListOfProfileMembers(keyPath);
    const auto divider = menuEntry(QStringLiteral("divider"));
    QVariantList out;
    if (!root && object) {
        out << menuEntry(QStringLiteral("label"), QStringLiteral("Insert"));
    }
    if (!root && list) {
        out << menuEntry(QStringLiteral("label"), QStringLiteral("Append"));
    }
    if (!root && (object || list)) {
        if (memberList) {
            for (const auto& [name, value] : tables.outboundTemplates().items()) {
                const auto label = QString::fromStdString(name);
                out << menuEntry(QStringLiteral("entry"), label, label, QStringLiteral("+"));
            }
            out << divider;
        }
        if (object) {
            for (const auto& group : tables.snippetGroups()) {
                const auto groupKeyPath = group.at("keyPath").get<std::string>();
                if (keyPath == QString::fromStdString(groupKeyPath)) {
                    for (const auto& [name, value] : group.at("snippets").items()) {
                        out << menuEntry(
                            QStringLiteral("entry"), QString::fromStdString(name),
                            QString::fromStdString(groupKeyPath + kSnippetSeparator + name),
                            QStringLiteral("⧉"));
                    }
                }
                out << divider;
            }
        }
        if (!memberList) {
            const std::pair<const char*, const char*> adds[] = {{"String", "string"},
                                                                {"Number", "num"},
                                                                {"Boolean", "bool"},
                                                                {"object", "map"},
                                                                {"List", "list"}};
            for (const auto& [label, value] : adds) {
                out << menuEntry(QStringLiteral("entry"), QString::fromLatin1(label),
                                 QString::fromLatin1(value), QStringLiteral("+"));
            }
        }
    }
    out << divider;
    if (!root && !memberList) {
        out << menuEntry(QStringLiteral("entry"), QStringLiteral("Delete"),
                         QStringLiteral("delete"), QStringLiteral("✕"));
    }
    return out;
}

void JsonEditorModel::addMember(const JsonPath& path, Json value) {
    Json* target = find(path);
    if (target == nullptr) {
        return;
    }
    if (target->is_array()) {
        target->push_back(std::move(value));
        return;
    }
    if (!target->is_object()) {
        return;
    }
    // Looked up before the change, while the rows still point at the
    // document as it is.
    const bool shown = rowOf(path) >= 0 && expanded_.contains(path.text());
    // A member of that name already there is replaced in its place.
    (*target)[kNewKey] = std::move(value);
    const auto child = path.child(std::string(kNewKey));
    if (shown) {
        edit_ = Edit{child, true, QString(), QString(), true};
        emit editingChanged();
    }
}

void JsonEditorModel::select(int row, const QString& value) {
    if (!editable(row)) {
        return;
    }
    const auto path = pathOf(row);
    // The field being edited is committed first, unless it is the key of the
    // member a previous add left open there (a new add replaces that member).
    if (edit_ && !(edit_->fresh && edit_->path == path.child(std::string(kNewKey)))) {
        commitEdit(edit_->path.text(), edit_->key);
    }
    const auto& tables = JsonEditorTables::instance();
    Json* target = find(path);
    if (target == nullptr) {
        return;
    }
    const auto entry = value.toStdString();
    const auto separator = entry.find(kSnippetSeparator);
    const auto groupKey = entry.substr(0, separator);
    if (value == QStringLiteral("delete")) {
        if (path.isRoot()) {
            return;
        }
        if (edit_) {
            // The open field belongs to the member being deleted.
            edit_.reset();
            emit editingChanged();
        }
        Json* parent = find(path.parent());
        if (const auto* key = std::get_if<std::string>(&path.last())) {
            parent->erase(*key);
        } else {
            parent->erase(std::get<std::size_t>(path.last()));
        }
    } else if (value == QStringLiteral("map")) {
        addMember(path, Json::object());
    } else if (separator != std::string::npos && tables.hasSnippetGroup(groupKey)) {
        const auto* snippet =
            tables.snippet(groupKey, entry.substr(separator + std::strlen(kSnippetSeparator)));
        if (snippet == nullptr || !target->is_object()) {
            return;
        }
        for (const auto& [key, member] : snippet->items()) {
            (*target)[key] = member;
        }
    } else if (tables.outboundTemplates().contains(entry)) {
        if (!target->is_array()) {
            return;
        }
        target->push_back(tables.outboundTemplates().at(entry));
    } else if (value == QStringLiteral("list")) {
        addMember(path, Json::array());
    } else if (tables.primitiveDefaults().contains(entry)) {
        addMember(path, tables.primitiveDefaults().at(entry));
    } else {
        return;
    }
    rebuild();
    callOnChanged();
}

void JsonEditorModel::setValue(const JsonPath& path, Json value) {
    Json* target = find(path);
    if (target == nullptr) {
        return;
    }
    // A scalar that stays a scalar keeps its place in the document (and the
    // rows their addresses): only its own row shows something new.
    const bool inPlace = !target->is_structured() && !value.is_structured();
    *target = std::move(value);
    if (const int at = inPlace ? rowOf(path) : -1; at >= 0) {
        refresh();
    } else {
        rebuild();
    }
    callOnChanged();
}

void JsonEditorModel::setChoice(int row, const QString& text) {
    if (editable(row)) {
        setValue(pathOf(row), Json(text.toStdString()));
    }
}

void JsonEditorModel::setBool(int row, bool value) {
    if (editable(row)) {
        setValue(pathOf(row), Json(value));
    }
}

void JsonEditorModel::renameKey(const JsonPath& path, const std::string& newKey) {
    if (path.isRoot()) {
        // The root's key belongs to a wrapper made for the tree only: the
        // document keeps its content, and the report is sent all the same.
        rebuild();
        callOnChanged();
        return;
    }
    Json* parent = find(path.parent());
    const auto* oldKey = std::get_if<std::string>(&path.last());
    if (parent == nullptr || !parent->is_object() || oldKey == nullptr ||
        !parent->contains(*oldKey)) {
        return;
    }
    // The member goes last; onto another member's key it takes that
    // member's place, and the two become one.
    Json value = std::move((*parent)[*oldKey]);
    parent->erase(*oldKey);
    (*parent)[newKey] = std::move(value);
    rebuild();
    callOnChanged();
}

void JsonEditorModel::beginEdit(int row, bool key) {
    if (!editable(row)) {
        return;
    }
    const auto path = pathOf(row);
    if (edit_ && edit_->path == path && edit_->key == key) {
        return;
    }
    const bool inList = line(row).parent >= 0 && line(row).key == nullptr;
    if (key ? inList : line(row).value->is_structured()) {
        return;
    }
    if (edit_) {
        commitEdit(edit_->path.text(), edit_->key);
    }
    const int at = rowOf(path);
    if (at < 0) {
        return;
    }
    const bool fresh = key && !path.isRoot() && keyTextOf(at) == kNewKey;
    const auto shown = fresh ? QString()
                       : key ? keyTextOf(at)
                             : JsonTextForms::shown(*line(at).value);
    edit_ = Edit{path, key, shown, shown, fresh};
    emit dataChanged(index(at), index(at));
    emit editingChanged();
}

void JsonEditorModel::setEditText(const QString& text) {
    if (edit_) {
        edit_->text = text;
    }
}

// Commits only what was changed: a field merely tapped keeps its value, its
// type and its place. A text stays a text; a number or null that was
// edited becomes a number when the text reads as one.
void JsonEditorModel::commitEdit(const QString& pathText, bool key) {
    if (!edit_ || edit_->key != key || edit_->path.text() != pathText) {
        return;
    }
    const Edit edit = std::move(*edit_);
    edit_.reset();
    emit editingChanged();
    const auto text = edit.text.trimmed();
    if (!edit.fresh && text == edit.shown) {
        refresh();
        return;
    }
    if (key) {
        renameKey(edit.path, text.toStdString());
        return;
    }
    const Json* current = find(edit.path);
    if (current == nullptr) {
        rebuild();
        return;
    }
    if (current->is_string()) {
        setValue(edit.path, Json(text.toStdString()));
    } else {
        setValue(edit.path, JsonTextForms::number(text).value_or(Json(text.toStdString())));
    }
}

}  // namespace velqor
