// The core's reading of profile content and its write-back: any bytes as the
// content of a new profile (a JSON configuration, share links, Base64 of
// them), parsed, written back as the stored configuration (dump) and read
// again, and turned into the configuration the core runs with options of
// the first byte's choosing.
#include <cstdlib>
#include <string>

#include "common/CoreJson.h"
#include "engine/ConfigParser.h"

namespace {

nlohmann::ordered_json configFuzzOptions(unsigned char choice) {
    nlohmann::ordered_json options = nlohmann::ordered_json::object();
    if (choice & 1) {
        options["log-level"] = "debug";
    }
    if (choice & 2) {
        options["mixed-port"] = (choice & 4) ? 70000 : 2080;
    }
    if (choice & 8) {
        options["allow-connection-from-lan"] = true;
    }
    if (choice & 16) {
        options["log-level"] = 5;  // of the wrong type: the default stands
    }
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velqor::proxycore::ConfigParser;
    const std::string content(reinterpret_cast<const char*>(data), size);
    const auto parsed = ConfigParser::parseProfile(content);
    if (parsed.outcome != ConfigParser::Outcome::ok) {
        if (parsed.error.empty()) {
            std::abort();  // every refusal says why
        }
        return 0;
    }
    const auto proxies = ConfigParser::proxiesOf(parsed.config);
    if (proxies.empty()) {
        std::abort();  // an accepted profile has an outbound
    }
    // The stored configuration reads back as the same outbounds.
    const std::string stored = parsed.config.dump(2);
    const auto again = ConfigParser::parseConfiguration(stored);
    if (again.outcome != ConfigParser::Outcome::ok ||
        ConfigParser::proxiesOf(again.config).size() != proxies.size()) {
        std::abort();
    }
    const auto full =
        ConfigParser::fullConfiguration(parsed.config, configFuzzOptions(size > 0 ? data[0] : 0));
    const std::string written = full.dump(2);
    if (velqor::proxycore::CoreJson::nestingDepth(written) >
        velqor::proxycore::CoreJson::kMaxDepth + 2) {
        std::abort();  // what the core writes stays within what it reads
    }
    (void)ConfigParser::proxyConfigsOf(full);
    return 0;
}
