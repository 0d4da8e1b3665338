/*
 * Reads profile text or a JSON configuration into a config object, and builds from such an object
 * the full configuration with groups and a local inbound. Profile text is taken as JSON, as Base64
 * of share links or as plain links, and the links become an outbounds array of the same shape as
 * in JSON. proxiesOf decides which outbounds are usable and gives them unique tags; the other
 * methods rely on its filter and order. Nothing is kept between calls, and bad content is reported
 * through the result's outcome and error.
 */
#include "engine/ConfigParser.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "common/Base64.h"
#include "common/CoreJson.h"
#include "common/TextFields.h"
#include "engine/ShareLink.h"

namespace velqor::proxycore {

namespace {

using nlohmann::ordered_json;

// Outbounds of these types are skipped wherever proxies are picked. Any other non-empty type
// counts as a proxy, whether or not it is known.
const std::set<std::string> kNonProxyTypes = {"selector", "urltest", "dns", "block"};

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF): the only text a JSON configuration can hold.
bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // C0 and C1 are left out because they could only start overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // Only the second byte has a narrower range. After E0 a byte below A0 would be
            // overlong, and after ED one above 9F would be a surrogate: ED A0 80 fails here.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // After F0 a byte below 90 would be overlong; after F4 one above 8F would pass
            // U+10FFFF.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A sequence cut off at the end is refused before its missing bytes are read.
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Whether every name and text of a link's outbound is UTF-8. A link's
// values are percent-decoded or Base64 bytes, which may be anything.
bool allTextIsUtf8(const ordered_json& value) {
    if (value.is_string()) {
        return isUtf8(value.get_ref<const std::string&>());
    }
    if (!value.is_structured()) {
        return true;
    }
    // For an array, items() gives the index as the key, so keys are checked for objects only. The
    // recursion goes as deep as the value is nested.
    for (const auto& item : value.items()) {
        if ((value.is_object() && !isUtf8(item.key())) || !allTextIsUtf8(item.value())) {
            return false;
        }
    }
    return true;
}

// rfind with position 0 tests the start alone and does not search the rest of a long line. The
// line must be trimmed already.
bool isComment(std::string_view line) {
    return line.rfind('#', 0) == 0 || line.rfind("//", 0) == 0;
}

ConfigParser::Result failure(ConfigParser::Outcome outcome, std::string error) {
    ConfigParser::Result result;
    result.outcome = outcome;
    result.error = std::move(error);
    return result;
}

ConfigParser::Result fromJson(std::string_view text) {
    auto parsed = CoreJson::parseOrdered(text);
    if (!parsed.ok()) {
        return failure(ConfigParser::Outcome::invalidJson, "configuration is " + parsed.error);
    }
    ordered_json config = std::move(parsed.value);
    // A top-level array is valid JSON but ends here, even if it is a list of outbounds.
    if (!config.is_object()) {
        return failure(ConfigParser::Outcome::invalidJson, "configuration is not a JSON object");
    }
    // Used only as a test. The tags in config stay as they were, so they may be missing or
    // repeated until fullConfiguration writes the unique ones.
    if (ConfigParser::proxiesOf(config).empty()) {
        return failure(ConfigParser::Outcome::noOutbounds, "configuration has no usable outbound");
    }
    ConfigParser::Result result;
    result.config = std::move(config);
    return result;
}

ConfigParser::Result fromLinks(std::string_view text) {
    ordered_json outbounds = ordered_json::array();
    TextFields::each(text, '\n', [&](std::string_view piece) {
        const std::string_view line = TextFields::trim(piece);
        // Blank and comment lines are passed over, and so are links that cannot be read: one good
        // link is enough for the profile to succeed.
        if (line.empty() || isComment(line)) {
            return;
        }
        // A link whose values are not text is as good as a malformed one.
        if (auto outbound = ShareLink::read(line); outbound && allTextIsUtf8(*outbound)) {
            outbounds.push_back(std::move(*outbound));
        }
    });
    if (outbounds.empty()) {
        return failure(ConfigParser::Outcome::noOutbounds, "no valid share link or outbound found");
    }
    ConfigParser::Result result;
    result.config = ordered_json::object();
    result.config["outbounds"] = std::move(outbounds);
    // Names come from the links; fill in and de-duplicate the tags.
    auto proxies = ConfigParser::proxiesOf(result.config);
    // Index i fits both lists only while proxiesOf skips none of these outbounds, so each link
    // must yield a non-empty type outside kNonProxyTypes.
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        result.config["outbounds"][i]["tag"] = proxies[i].tag;
    }
    return result;
}

}  // namespace

ConfigParser::Result ConfigParser::parseProfile(const std::string& content) {
    const std::string_view text = TextFields::trim(content);
    if (text.empty()) {
        return failure(Outcome::empty, "configuration is empty");
    }
    // No share link starts with a brace or bracket, so such text is read as JSON only and its
    // error speaks of JSON, not of links.
    if (text.front() == '{' || text.front() == '[') {
        return fromJson(text);
    }
    // A colon is in neither Base64 alphabet, so text with "://" cannot be encoded as a whole and
    // goes straight to the links.
    if (text.find("://") == std::string_view::npos) {
        // Decoding alone proves little, since plain words can be valid Base64. The result counts
        // only if it holds a link; otherwise the original text is tried, and its failure is the
        // one reported.
        if (const auto decoded = Base64::decode(text);
            decoded && decoded->find("://") != std::string::npos) {
            return fromLinks(*decoded);
        }
    }
    return fromLinks(text);
}

// Takes JSON only: links and Base64, which parseProfile would accept, are reported here as invalid
// JSON.
ConfigParser::Result ConfigParser::parseConfiguration(const std::string& content) {
    const std::string_view text = TextFields::trim(content);
    if (text.empty()) {
        return failure(Outcome::empty, "configuration is empty");
    }
    return fromJson(text);
}

std::vector<ProxyOutbound> ConfigParser::proxiesOf(const ordered_json& config) {
    std::vector<ProxyOutbound> proxies;
    // The order of the tests matters: on a const object, operator[] needs the key to exist.
    if (!config.is_object() || !config.contains("outbounds") || !config["outbounds"].is_array()) {
        return proxies;
    }
    // These two tags belong to the groups fullConfiguration adds, so a proxy named "auto" becomes
    // "auto (2)".
    std::set<std::string> used = {"select", "auto"};
    for (const auto& outbound : config["outbounds"]) {
        if (!outbound.is_object() || !outbound.contains("type") || !outbound["type"].is_string()) {
            continue;
        }
        ProxyOutbound proxy;
        proxy.type = outbound["type"].get<std::string>();
        if (proxy.type.empty() || kNonProxyTypes.count(proxy.type) != 0) {
            continue;
        }
        std::string tag;
        if (outbound.contains("tag") && outbound["tag"].is_string()) {
            tag = std::string(TextFields::trim(outbound["tag"].get_ref<const std::string&>()));
        }
        if (tag.empty()) {
            // The number counts usable proxies, not array places: an untagged "vless" behind a
            // selector becomes "vless 1".
            tag = proxy.type + " " + std::to_string(proxies.size() + 1);
        }
        proxy.tag = tag;
        // Each try starts from the plain tag, so suffixes do not pile up: three outbounds named
        // "DE" become "DE", "DE (2)" and "DE (3)". A name already taken by an earlier outbound is
        // stepped over in the same way.
        for (int n = 2; used.count(proxy.tag) != 0; ++n) {
            proxy.tag = tag + " (" + std::to_string(n) + ")";
        }
        used.insert(proxy.tag);
        if (outbound.contains("server") && outbound["server"].is_string()) {
            proxy.server = outbound["server"].get<std::string>();
        }
        if (outbound.contains("server_port") && outbound["server_port"].is_number_unsigned()) {
            proxy.port =
                static_cast<std::uint32_t>(outbound["server_port"].get<std::uint64_t>() & 0xFFFF);
        }
        proxies.push_back(std::move(proxy));
    }
    return proxies;
}

// Applies the same filter as proxiesOf, so entry i here describes the same outbound as entry i
// there. The copies keep their original tags, which may differ from the unique ones.
std::vector<ordered_json> ConfigParser::proxyConfigsOf(const ordered_json& config) {
    std::vector<ordered_json> configs;
    if (!config.is_object() || !config.contains("outbounds") || !config["outbounds"].is_array()) {
        return configs;
    }
    for (const auto& outbound : config["outbounds"]) {
        if (!outbound.is_object() || !outbound.contains("type") || !outbound["type"].is_string()) {
            continue;
        }
        const auto type = outbound["type"].get<std::string>();
        if (type.empty() || kNonProxyTypes.count(type) != 0) {
            continue;
        }
        configs.push_back(outbound);
    }
    return configs;
}

// Carries over only the usable outbounds of config; its other sections, groups and non-proxy
// outbounds are left behind. An option that is absent or of the wrong type keeps its default.
ordered_json ConfigParser::fullConfiguration(const ordered_json& config,
                                             const ordered_json& options) {
    const auto proxies = proxiesOf(config);
    std::string level = "warn";
    int mixedPort = 12334;
    bool lan = false;
    if (options.is_object()) {
        if (options.contains("log-level") && options["log-level"].is_string()) {
            level = options["log-level"].get<std::string>();
        }
        if (options.contains("mixed-port") && options["mixed-port"].is_number_integer()) {
            mixedPort = options["mixed-port"].get<int>();
        }
        if (options.contains("allow-connection-from-lan") &&
            options["allow-connection-from-lan"].is_boolean()) {
            lan = options["allow-connection-from-lan"].get<bool>();
        }
    }
    ordered_json full = ordered_json::object();
    full["log"] = {{"level", level}, {"output", "box.log"}};
    // The listener is bound to loopback unless the option opens it to every IPv4 interface.
    full["inbounds"] = ordered_json::array({{{"type", "mixed"},
                                             {"tag", "mixed-in"},
                                             {"listen", lan ? "0.0.0.0" : "127.0.0.1"},
                                             {"listen_port", mixedPort}}});
    // Starting as an array makes an empty list come out as [] and not as null.
    ordered_json tags = ordered_json::array();
    for (const auto& proxy : proxies) {
        tags.push_back(proxy.tag);
    }
    // "auto" comes first and is also the selector's default, so the selector starts on the urltest
    // group until another tag is chosen.
    ordered_json selectTags = ordered_json::array({"auto"});
    for (const auto& tag : tags) {
        selectTags.push_back(tag);
    }
    ordered_json outbounds = ordered_json::array();
    outbounds.push_back(
        {{"type", "selector"}, {"tag", "select"}, {"outbounds", selectTags}, {"default", "auto"}});
    outbounds.push_back({{"type", "urltest"}, {"tag", "auto"}, {"outbounds", tags}});
    std::size_t index = 0;
    // One branch is a temporary, so the expression yields a new value in both cases, and the
    // reference keeps it alive for the loop.
    const auto& source =
        config.is_object() && config.contains("outbounds") && config["outbounds"].is_array()
            ? config["outbounds"]
            : ordered_json::array();
    for (const auto& outbound : source) {
        // This filter has to match the one in proxiesOf exactly. If it let one more outbound
        // through, index would run past the end of proxies; if it dropped one, later outbounds
        // would get a neighbour's tag.
        if (!outbound.is_object() || !outbound.contains("type") || !outbound["type"].is_string() ||
            kNonProxyTypes.count(outbound["type"].get<std::string>()) != 0 ||
            outbound["type"].get<std::string>().empty()) {
            continue;
        }
        ordered_json copy = outbound;
        // Overwrites the stored tag with the unique one, the same text the two groups list, so
        // that each name in a group leads to exactly one outbound.
        copy["tag"] = proxies[index++].tag;
        outbounds.push_back(std::move(copy));
    }
    full["outbounds"] = std::move(outbounds);
    return full;
}

}  // namespace velqor::proxycore
