#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "systemproxy/DesktopProxySetting.h"
#include "systemproxy/GSettingsProxySetting.h"

namespace velqor::testing {

// The desktop's proxy setting as a map of "schema key" to value text, with
// GNOME's keys. Keys not in `values` read as missing (an error, like an
// unknown schema); `readError` fails every read; `failWritesAfter` lets that
// many writes through and fails the rest; `refuseOneWriteAfter` refuses one.
class FakeDesktopProxySetting : public proxycore::DesktopProxySetting {
  public:
    using Key = std::pair<std::string, std::string>;

    std::vector<proxycore::DesktopSettingEntry> pointedAt(int port) const override {
        return proxycore::GSettingsProxySetting::keysPointedAt(port);
    }

    tl::expected<std::vector<proxycore::DesktopSettingEntry>, std::string> read(
        const std::vector<proxycore::DesktopSettingEntry>& keys) override {
        ++reads;
        if (readError) {
            return tl::unexpected(*readError);
        }
        std::vector<proxycore::DesktopSettingEntry> out;
        for (const auto& entry : keys) {
            const auto found = values.find({entry.schema, entry.key});
            if (found == values.end()) {
                return tl::unexpected("no key " + entry.key + " in " + entry.schema);
            }
            out.push_back({entry.schema, entry.key, found->second});
        }
        return out;
    }

    tl::expected<void, std::string> write(
        const std::vector<proxycore::DesktopSettingEntry>& entries) override {
        for (const auto& entry : entries) {
            if (refuseOneWriteAfter && *refuseOneWriteAfter == 0) {
                refuseOneWriteAfter.reset();
                return tl::unexpected(std::string("refused"));
            }
            if (refuseOneWriteAfter) {
                --*refuseOneWriteAfter;
            }
            if (failWritesAfter && *failWritesAfter == 0) {
                return tl::unexpected(std::string("refused"));
            }
            if (failWritesAfter) {
                --*failWritesAfter;
            }
            values[{entry.schema, entry.key}] = entry.value;
            ++writes;
        }
        return {};
    }

    std::string value(const std::string& schema, const std::string& key) const {
        const auto found = values.find({schema, key});
        return found == values.end() ? std::string() : found->second;
    }

    std::map<Key, std::string> values;
    std::optional<std::string> readError;
    std::optional<int> failWritesAfter;
    // Lets that many writes through, refuses the next one and takes the rest.
    std::optional<int> refuseOneWriteAfter;
    int reads = 0;
    int writes = 0;
};

}  // namespace velqor::testing
