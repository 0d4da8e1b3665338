#include "features/settings/data/OptionsOverride.h"

namespace velqor {

tl::expected<void, QString> OptionsOverride::apply(nlohmann::ordered_json& map,
                                                   const std::optional<QString>& overrideText) {
    if (!overrideText || !overrideText->contains(QLatin1Char('{'))) {
        return {};
    }
    const auto patch = nlohmann::ordered_json::parse(overrideText->toStdString(), nullptr, false);
    if (patch.is_discarded()) {
        return tl::unexpected(QStringLiteral("the profile override is not valid JSON"));
    }
    if (!patch.is_object()) {
        return tl::unexpected(QStringLiteral("the profile override is not a JSON object but %1")
                                  .arg(QString::fromLatin1(patch.type_name())));
    }
    merge(map, patch);
    return {};
}

void OptionsOverride::merge(nlohmann::ordered_json& target, const nlohmann::ordered_json& patch) {
    for (const auto& [key, value] : patch.items()) {
        auto found = target.find(key);
        if (found != target.end() && found->is_object() && value.is_object()) {
            merge(*found, value);
        } else {
            target[key] = value;
        }
    }
}

}  // namespace velqor
