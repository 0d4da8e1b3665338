/*
 * Finds map entries by text key in a linear scan; keys of other types are skipped and the first
 * duplicate wins.
 */
#include "platform/channel/EncodableValue.h"

namespace velqor::platform {

const EncodableValue* EncodableValue::find(const std::string& key) const {
    const auto* map = get<EncodableMap>();
    if (!map) {
        return nullptr;
    }
    for (const auto& [k, v] : *map) {
        if (const auto* text = k.get<std::string>(); text && *text == key) {
            return &v;
        }
    }
    return nullptr;
}

}  // namespace velqor::platform
