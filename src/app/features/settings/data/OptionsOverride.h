#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <tl/expected.hpp>

namespace velqor {

// A profile's override of the options document: JSON text of an object whose
// members are merged into the document's JSON form.
class OptionsOverride {
  public:
    // Merges `overrideText` into `map` in place. An absent text, or one
    // without any "{", changes nothing. Otherwise the text must be a JSON
    // object; it is merged as `merge` says. Text that is not valid JSON, or
    // JSON that is not an object, fails (leaving `map` unchanged); the error
    // does not quote the text.
    static tl::expected<void, QString> apply(nlohmann::ordered_json& map,
                                             const std::optional<QString>& overrideText);

    // Merges `patch` into `target` member by member, in the patch's order:
    // where both hold an object under a key, the two are merged the same way;
    // any other value (null included) replaces the target's value or is
    // added at the end.
    static void merge(nlohmann::ordered_json& target, const nlohmann::ordered_json& patch);
};

}  // namespace velqor
