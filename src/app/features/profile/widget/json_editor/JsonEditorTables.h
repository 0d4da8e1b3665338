#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace velqor {

// The ready-made values the editor's menus insert and the choice lists of its
// drop-downs, read once from the resource assets/json_editor/tables.json into
// ordered JSON so that every member keeps its written place.
class JsonEditorTables {
  public:
    static const JsonEditorTables& instance();

    // Name -> outbound object, in menu order.
    const nlohmann::ordered_json& outboundTemplates() const { return outboundTemplates_; }
    // [{"keyPath": ..., "snippets": {name -> members to merge}}], in menu order.
    const nlohmann::ordered_json& snippetGroups() const { return snippetGroups_; }
    // "string", "num", "bool" -> the value a new member of that kind gets.
    const nlohmann::ordered_json& primitiveDefaults() const { return primitiveDefaults_; }

    // The choices of the value field at `keyPath`; none when it has no list.
    std::optional<QStringList> choices(const QString& keyPath) const;
    // The snippet `name` of the group at `keyPath`; none when there is none.
    const nlohmann::ordered_json* snippet(const std::string& keyPath,
                                          const std::string& name) const;
    bool hasSnippetGroup(const std::string& keyPath) const;
    std::size_t choiceListCount() const { return choiceLists_.size(); }

  private:
    JsonEditorTables();

    nlohmann::ordered_json outboundTemplates_;
    nlohmann::ordered_json snippetGroups_;
    nlohmann::ordered_json primitiveDefaults_;
    nlohmann::ordered_json choiceLists_;
};

}  // namespace velqor
