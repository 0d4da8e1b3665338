/*
 * Loads the editor's tables from the embedded JSON resource on first use and answers lookups in
 * them by key path. The constructor fills all four tables and the public methods only read them,
 * so references and pointers handed out stay valid as long as the single instance lives.
 */
#include "features/profile/widget/json_editor/JsonEditorTables.h"

#include <QFile>

namespace velqor {

const JsonEditorTables& JsonEditorTables::instance() {
    static const JsonEditorTables tables;
    return tables;
}

JsonEditorTables::JsonEditorTables() {
    QFile file(QStringLiteral(":/Velqor/App/assets/json_editor/tables.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        // qFatal ends the program, so the code below runs only with an open file.
        qFatal("the JSON editor's tables are missing from the resources");
    }
    const auto bytes = file.readAll();
    // Our own resource, checked by the tests: a fault here is a build fault.
    const auto all = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd());
    outboundTemplates_ = all.at("outboundTemplates");
    snippetGroups_ = all.at("snippetGroups");
    primitiveDefaults_ = all.at("primitiveDefaults");
    choiceLists_ = all.at("choiceLists");
}

// A key path without a list gives nullopt, which differs from a list that is present but empty.
std::optional<QStringList> JsonEditorTables::choices(const QString& keyPath) const {
    const auto found = choiceLists_.find(keyPath.toStdString());
    if (found == choiceLists_.end()) {
        return std::nullopt;
    }
    QStringList out;
    for (const auto& choice : *found) {
        out << QString::fromStdString(choice.get<std::string>());
    }
    return out;
}

bool JsonEditorTables::hasSnippetGroup(const std::string& keyPath) const {
    for (const auto& group : snippetGroups_) {
        if (group.at("keyPath") == keyPath) {
            return true;
        }
    }
    return false;
}

const nlohmann::ordered_json* JsonEditorTables::snippet(const std::string& keyPath,
                                                        const std::string& name) const {
    for (const auto& group : snippetGroups_) {
        if (group.at("keyPath") != keyPath) {
            continue;
        }
        const auto& snippets = group.at("snippets");
        const auto found = snippets.find(name);
        // The first group with this key path decides; later groups are not tried. The pointer
        // leads into the table itself, so the caller does not own it.
        return found == snippets.end() ? nullptr : &*found;
    }
    return nullptr;
}

}  // namespace velqor
