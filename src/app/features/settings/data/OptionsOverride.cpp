#include "features/settings/data/OptionsOverride.h"

#include <vector>

#include "platform/json/BoundedJson.h"

namespace velqor {

tl::expected<void, QString> OptionsOverride::apply(nlohmann::ordered_json& map,
                                                   const std::optional<QString>& overrideText) {
    if (!overrideText || !overrideText->contains(QLatin1Char('{'))) {
        return {};
    }
    const std::string text = overrideText->toStdString();
    const auto patch = platform::BoundedJson::parseOrdered(text);
    if (!patch) {
        return tl::unexpected(QStringLiteral("the profile override is %1").arg(patch.error()));
    }
    if (!patch->is_object()) {
        return tl::unexpected(QStringLiteral("the profile override is not a JSON object but %1")
                                  .arg(platform::BoundedJson::typeName(*patch)));
    }
    merge(map, *patch);
    return {};
}

void OptionsOverride::merge(nlohmann::ordered_json& target, const nlohmann::ordered_json& patch) {
    // A work list instead of recursion: however deep both documents nest,
    // the merge itself takes no stack.
    std::vector<std::pair<nlohmann::ordered_json*, const nlohmann::ordered_json*>> pending{
        {&target, &patch}};
    while (!pending.empty()) {
        auto [into, from] = pending.back();
        pending.pop_back();
        // Members are added first and nested objects queued after: adding a
        // member may move the ones already there.
        std::vector<const std::string*> nested;
        for (auto it = from->begin(); it != from->end(); ++it) {
            auto found = into->find(it.key());
            if (found != into->end() && found->is_object() && it->is_object()) {
                nested.push_back(&it.key());
            } else {
                (*into)[it.key()] = *it;
            }
        }
        for (const auto* key : nested) {
            pending.emplace_back(&into->at(*key), &from->at(*key));
        }
    }
}

}  // namespace velqor
