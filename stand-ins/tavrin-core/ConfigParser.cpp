/*
 * Reads proxy profiles, either JSON configurations or lists of share links, into one stored form:
 * a JSON object with an "outbounds" array. parseProfile picks the format, and each link becomes
 * one outbound through parseLink or parseVmess. proxiesOf decides which outbounds count as proxies
 * and gives each a unique tag. Its order and filter are relied on elsewhere: fromLinks and
 * fullConfiguration match its results to outbounds by position. Nothing is kept between calls.
 */
#include "ConfigParser.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "Base64.h"
#include "CoreJson.h"

namespace velqor::standin {

namespace {

using nlohmann::ordered_json;

// Outbounds of these types are skipped by proxiesOf, proxyConfigsOf and fullConfiguration alike.
// Any other non-empty type counts as a proxy, "direct" included.
const std::set<std::string> kNonProxyTypes = {"selector", "urltest", "dns", "block"};

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 0x7F can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string percentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two hex digits after the sign; otherwise the "%" is kept as text. "a%20b" becomes
        // "a b", while "100%" and "%zz" stay as they are. A "+" is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::uint32_t> portOf(const std::string& text) {
    // Five digits at most keeps std::stoul far from overflow, and the digit check refuses the
    // signs and spaces it would accept. "443" passes; "0", "70000" and "+80" do not.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    const auto value = static_cast<std::uint32_t>(std::stoul(text));
    if (value == 0 || value > 65535) {
        return std::nullopt;
    }
    return value;
}

// "host:port" or "[v6]:port".
std::optional<std::pair<std::string, std::uint32_t>> hostPort(const std::string& text) {
    std::string host;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        // For "[2001:db8::40]:443" the closing bracket is at 13, so the host is the 12 characters
        // after the opening one and the port starts at 15. The brackets are not kept in the host.
        const auto close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        // Without brackets the last colon splits, and everything before it is taken as the host
        // unchecked.
        const auto colon = text.rfind(':');
        if (colon == std::string::npos) {
            return std::nullopt;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    const auto number = portOf(port);
    if (host.empty() || !number) {
        return std::nullopt;
    }
    return std::make_pair(host, *number);
}

std::optional<std::string> typeOfScheme(const std::string& scheme) {
    // Maps link schemes to outbound types, with short forms such as "hy2" and "wg" folded in. The
    // scheme must already be in lower case. A scheme not listed gives nullopt, which makes
    // fromLinks pass over the line.
    static const std::vector<std::pair<std::string, std::string>> kSchemes = {
        {"vless", "vless"},       {"vmess", "vmess"},         {"trojan", "trojan"},
        {"ss", "shadowsocks"},    {"hysteria2", "hysteria2"}, {"hy2", "hysteria2"},
        {"hysteria", "hysteria"}, {"tuic", "tuic"},           {"wireguard", "wireguard"},
        {"wg", "wireguard"},      {"socks", "socks"},         {"socks5", "socks"},
    };
    for (const auto& [name, type] : kSchemes) {
        if (scheme == name) {
            return type;
        }
    }
    return std::nullopt;
}

// "a=1&b=2" to its decoded pairs.
std::map<std::string, std::string> queryOf(const std::string& query) {
    // Keys are stored in lower case, so lookups must use "allowinsecure" and "servicename".
    // Splitting comes before decoding, so an encoded "%26" in a value does not start a new pair.
    // When a key is repeated, the last one wins.
    std::map<std::string, std::string> values;
    std::istringstream parts(query);
    for (std::string part; std::getline(parts, part, '&');) {
        const auto equals = part.find('=');
        if (equals == std::string::npos) {
            values[lower(percentDecode(part))] = "";
        } else {
            values[lower(percentDecode(part.substr(0, equals)))] =
                percentDecode(part.substr(equals + 1));
        }
    }
    return values;
}

std::string valueOf(const std::map<std::string, std::string>& values, const std::string& key) {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

// The transport ("type", "path", "host", "serviceName") and TLS ("security",
// "sni", "alpn", "allowInsecure", "pbk", "flow") of a share link, in the
// stored configuration's form.
void addTransportAndTls(ordered_json& outbound, const std::map<std::string, std::string>& values,
                        bool tlsByDefault) {
    const auto type = lower(valueOf(values, "type"));
    // Plain TCP under any of its names gets no "transport" entry at all. Other names pass through
    // unchecked, except "h2", which is stored as "http".
    if (!type.empty() && type != "tcp" && type != "none" && type != "raw") {
        ordered_json transport = {{"type", type == "h2" ? std::string("http") : type}};
        if (!valueOf(values, "path").empty()) {
            transport["path"] = valueOf(values, "path");
        }
        if (!valueOf(values, "host").empty()) {
            transport["headers"] = {{"Host", valueOf(values, "host")}};
        }
        if (!valueOf(values, "servicename").empty()) {
            transport["service_name"] = valueOf(values, "servicename");
        }
        outbound["transport"] = std::move(transport);
    }
    const auto security = lower(valueOf(values, "security"));
    // The default applies only when "security" is absent or empty: a trojan link without it gets
    // TLS, while "security=none" turns it off even there.
    const bool tls = security == "tls" || security == "reality" || security == "xtls" ||
                     (security.empty() && tlsByDefault);
    if (tls) {
        ordered_json settings = {{"enabled", true}};
        // "peer" is a second name for the server name, used only when "sni" is empty.
        if (!valueOf(values, "sni").empty()) {
            settings["server_name"] = valueOf(values, "sni");
        } else if (!valueOf(values, "peer").empty()) {
            settings["server_name"] = valueOf(values, "peer");
        }
        const auto insecure = valueOf(values, "allowinsecure") + valueOf(values, "insecure");
        if (insecure == "1" || insecure == "true") {
            settings["insecure"] = true;
        }
        // "h2,http/1.1" becomes ["h2", "http/1.1"], in the link's order.
        if (!valueOf(values, "alpn").empty()) {
            ordered_json alpn = ordered_json::array();
            std::istringstream names(valueOf(values, "alpn"));
            for (std::string name; std::getline(names, name, ',');) {
                alpn.push_back(name);
            }
            settings["alpn"] = std::move(alpn);
        }
        if (security == "reality") {
            settings["reality"] = {{"enabled", true}, {"public_key", valueOf(values, "pbk")}};
        }
        outbound["tls"] = std::move(settings);
    }
    // Written whether or not TLS is on, and left out when empty.
    if (!valueOf(values, "flow").empty()) {
        outbound["flow"] = valueOf(values, "flow");
    }
}

std::optional<ordered_json> parseVmess(const std::string& payload) {
    // The whole payload is Base64 of a JSON object. It must have a text "add" and a usable "port";
    // other fields fall back to empty or default values.
    const auto decoded = Base64::decode(payload);
    if (!decoded) {
        return std::nullopt;
    }
    const auto parsed = CoreJson::parseOrdered(*decoded);
    const ordered_json& body = parsed.value;
    if (!parsed.ok() || !body.is_object() || !body.contains("add") || !body["add"].is_string()) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> port;
    // The port may be JSON text or a number, "443" or 443. Both ways end in the range 1 to 65535,
    // or the link is dropped.
    if (body.contains("port") && body["port"].is_string()) {
        port = portOf(body["port"].get<std::string>());
    } else if (body.contains("port") && body["port"].is_number_unsigned()) {
        const auto value = body["port"].get<std::uint64_t>();
        if (value > 0 && value <= 65535) {
            port = static_cast<std::uint32_t>(value);
        }
    }
    if (!port) {
        return std::nullopt;
    }
    // Gives text for string and integer fields alike, so "aid": 0 and "aid": "0" read the same.
    // Missing fields and other types give an empty string.
    const auto field = [&](const char* key) {
        if (body.contains(key) && body[key].is_string()) {
            return body[key].get<std::string>();
        }
        if (body.contains(key) && body[key].is_number_integer()) {
            return std::to_string(body[key].get<long long>());
        }
        return std::string();
    };
    ordered_json outbound;
    outbound["type"] = "vmess";
    outbound["tag"] = field("ps");
    outbound["server"] = body["add"];
    outbound["server_port"] = *port;
    outbound["uuid"] = field("id");
    outbound["security"] = field("scy").empty() ? std::string("auto") : field("scy");
    const auto alterId = field("aid");
    // Digits only and fewer than six of them keeps std::stoi from throwing: "64" gives 64, while
    // "", "-1" and "1234567" give 0.
    outbound["alter_id"] = !alterId.empty() &&
                                   std::all_of(alterId.begin(), alterId.end(),
                                               [](unsigned char c) { return std::isdigit(c); }) &&
                                   alterId.size() < 6
                               ? std::stoi(alterId)
                               : 0;
    // Renames the fields to the query keys of other links, in lower case as valueOf looks them up,
    // so both link forms share addTransportAndTls. TLS is off by default here and needs "tls" to
    // be set.
    std::map<std::string, std::string> settings = {{"type", field("net")},
                                                   {"path", field("path")},
                                                   {"host", field("host")},
                                                   {"security", field("tls")},
                                                   {"sni", field("sni")}};
    addTransportAndTls(outbound, settings, false);
    return outbound;
}

std::optional<ordered_json> parseLink(const std::string& line) {
    const auto separator = line.find("://");
    if (separator == std::string::npos) {
        return std::nullopt;
    }
    const auto type = typeOfScheme(lower(line.substr(0, separator)));
    if (!type) {
        return std::nullopt;
    }
    std::string rest = line.substr(separator + 3);
    // Must come before the splitting below: the payload is Base64, where "/" is an ordinary
    // character and would cut it short.
    if (*type == "vmess") {
        return parseVmess(rest);
    }
    std::string name;
    // The name is taken off first, then the query, then the path. That order lets a name contain
    // "?" or "/", and a query value contain "/", without being cut there.
    if (const auto hash = rest.find('#'); hash != std::string::npos) {
        name = percentDecode(rest.substr(hash + 1));
        rest.resize(hash);
    }
    std::map<std::string, std::string> values;
    if (const auto query = rest.find('?'); query != std::string::npos) {
        values = queryOf(rest.substr(query + 1));
        rest.resize(query);
    }
    if (const auto slash = rest.find('/'); slash != std::string::npos) {
        rest.resize(slash);
    }
    std::string authority = rest;
    std::string user;
    // The last "@" separates the endpoint, so one left unencoded in a password stays in the user
    // part.
    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        user = authority.substr(0, at);
        authority = authority.substr(at + 1);
    } else if (*type == "shadowsocks") {
        // ss://BASE64(method:password@host:port)
        const auto decoded = Base64::decode(authority);
        if (!decoded) {
            return std::nullopt;
        }
        // Without an "@" the authority becomes empty, and hostPort then refuses the link.
        const auto at2 = decoded->rfind('@');
        authority = at2 == std::string::npos ? std::string() : decoded->substr(at2 + 1);
        user = at2 == std::string::npos ? std::string() : decoded->substr(0, at2);
    }
    // Every link needs a host and a port; none is filled in from the scheme.
    const auto endpoint = hostPort(authority);
    if (!endpoint) {
        return std::nullopt;
    }
    ordered_json outbound;
    outbound["type"] = *type;
    outbound["tag"] = trim(name);
    outbound["server"] = endpoint->first;
    outbound["server_port"] = endpoint->second;
    // The credentials, as each scheme carries them.
    if (*type == "vless" || *type == "tuic") {
        outbound["uuid"] = percentDecode(user);
    } else if (*type == "shadowsocks" || *type == "socks") {
        // User information comes plain as "method:password" or as Base64 of that, and a colon
        // tells them apart, since Base64 has none. Percent-decoding goes first because padding may
        // be written as "%3D". Text that does not decode is kept as it is.
        std::string pair = percentDecode(user);
        if (pair.find(':') == std::string::npos) {
            pair = Base64::decode(pair).value_or(pair);
        }
        // The first colon splits, so a password may contain more of them. Without a colon,
        // substr(0, npos) takes the whole text as the first part and the password is empty.
        const auto colon = pair.find(':');
        const std::string first = pair.substr(0, colon);
        const std::string second =
            colon == std::string::npos ? std::string() : pair.substr(colon + 1);
        outbound[*type == "socks" ? "username" : "method"] = first;
        outbound["password"] = second;
        if (*type == "shadowsocks" && !valueOf(values, "plugin").empty()) {
            outbound["plugin"] = valueOf(values, "plugin");
        }
    } else if (!user.empty()) {
        outbound["password"] = percentDecode(user);
    }
    // Only these two types take transport and TLS from the query here. For others the query is
    // ignored, apart from the shadowsocks "plugin".
    if (*type == "vless" || *type == "trojan") {
        addTransportAndTls(outbound, values, *type == "trojan");
    }
    return outbound;
}

bool isComment(const std::string& line) {
    return line.rfind('#', 0) == 0 || line.rfind("//", 0) == 0;
}

ConfigParser::Result failure(ConfigParser::Outcome outcome, std::string error) {
    ConfigParser::Result result;
    result.outcome = outcome;
    result.error = std::move(error);
    return result;
}

ConfigParser::Result fromJson(const std::string& text) {
    auto parsed = CoreJson::parseOrdered(text);
    if (!parsed.ok()) {
        return failure(ConfigParser::Outcome::invalidJson, "configuration is " + parsed.error);
    }
    ordered_json config = std::move(parsed.value);
    // A top-level array is valid JSON but stops here, as "outbounds" is looked up in an object.
    if (!config.is_object()) {
        return failure(ConfigParser::Outcome::invalidJson, "configuration is not a JSON object");
    }
    // A configuration that holds only groups, DNS or block outbounds is refused, since there would
    // be nothing to connect through.
    if (ConfigParser::proxiesOf(config).empty()) {
        return failure(ConfigParser::Outcome::noOutbounds, "configuration has no usable outbound");
    }
    ConfigParser::Result result;
    result.config = std::move(config);
    return result;
}

ConfigParser::Result fromLinks(const std::string& text) {
    ordered_json outbounds = ordered_json::array();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.empty() || isComment(line)) {
            continue;
        }
        // A line that cannot be read is passed over without an error, so one bad link does not
        // spoil a subscription. Only a text without any good link fails.
        if (auto outbound = parseLink(line)) {
            outbounds.push_back(std::move(*outbound));
        }
    }
    if (outbounds.empty()) {
        return failure(ConfigParser::Outcome::noOutbounds, "no valid share link or outbound found");
    }
    ConfigParser::Result result;
    result.config = ordered_json::object();
    result.config["outbounds"] = std::move(outbounds);
    // Names come from the links; fill in and de-duplicate the tags.
    auto proxies = ConfigParser::proxiesOf(result.config);
    // The index fits both lists because parseLink always sets a non-empty proxy type, so proxiesOf
    // skips none of these outbounds. A filter that dropped one would put later tags on the wrong
    // entries.
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        result.config["outbounds"][i]["tag"] = proxies[i].tag;
    }
    return result;
}

}  // namespace

ConfigParser::Result ConfigParser::parseProfile(const std::string& content) {
    const std::string text = trim(content);
    if (text.empty()) {
        return failure(Outcome::empty, "configuration is empty");
    }
    // After trimming, the first character decides: a text that starts like JSON is never tried as
    // links, even when it fails to parse.
    if (text.front() == '{' || text.front() == '[') {
        return fromJson(text);
    }
    // Subscriptions are often Base64 as a whole, and such text cannot contain "://". It is decoded
    // only when that mark is missing, and the result is used only when the mark then appears.
    // Otherwise the text goes on as plain links and ends in the noOutbounds error.
    if (text.find("://") == std::string::npos) {
        if (const auto decoded = Base64::decode(text);
            decoded && decoded->find("://") != std::string::npos) {
            return fromLinks(*decoded);
        }
    }
    return fromLinks(text);
}

ConfigParser::Result ConfigParser::parseConfiguration(const std::string& content) {
    const std::string text = trim(content);
    if (text.empty()) {
        return failure(Outcome::empty, "configuration is empty");
    }
    // Takes JSON only; share links give invalidJson here, unlike in parseProfile.
    return fromJson(text);
}

std::vector<ProxyOutbound> ConfigParser::proxiesOf(const ordered_json& config) {
    std::vector<ProxyOutbound> proxies;
    if (!config.is_object() || !config.contains("outbounds") || !config["outbounds"].is_array()) {
        return proxies;
    }
    // These two are the tags of the groups that fullConfiguration adds, so they count as taken: a
    // proxy named "auto" becomes "auto (2)".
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
            tag = trim(outbound["tag"].get<std::string>());
        }
        if (tag.empty()) {
            // Numbered by position among the proxies, not among all outbounds: an unnamed vless
            // behind a selector and one proxy becomes "vless 2".
            tag = proxy.type + " " + std::to_string(proxies.size() + 1);
        }
        proxy.tag = tag;
        // Tries (2), (3) and so on until a tag is free. Three outbounds named "Tokyo" become
        // "Tokyo", "Tokyo (2)" and "Tokyo (3)". It ends because `used` is finite.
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

std::vector<ordered_json> ConfigParser::proxyConfigsOf(const ordered_json& config) {
    std::vector<ordered_json> configs;
    if (!config.is_object() || !config.contains("outbounds") || !config["outbounds"].is_array()) {
        return configs;
    }
    // Applies the same filter as proxiesOf, so entry i here is the outbound behind entry i there.
    // The copies keep their stored tags, which may be empty or repeated; the unique ones are only
    // in proxiesOf.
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

ordered_json ConfigParser::fullConfiguration(const ordered_json& config,
                                             const ordered_json& options) {
    const auto proxies = proxiesOf(config);
    // These defaults hold for each option that is missing or of the wrong type. The values
    // themselves are not checked for range or spelling.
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
    // Built from scratch: only the proxy outbounds of `config` are carried over, while its own
    // log, inbounds, groups and other sections are left out.
    ordered_json full = ordered_json::object();
    full["log"] = {{"level", level}, {"output", "box.log"}};
    full["inbounds"] = ordered_json::array({{{"type", "mixed"},
                                             {"tag", "mixed-in"},
                                             {"listen", lan ? "0.0.0.0" : "127.0.0.1"},
                                             {"listen_port", mixedPort}}});
    ordered_json tags = ordered_json::array();
    for (const auto& proxy : proxies) {
        tags.push_back(proxy.tag);
    }
    // "select" offers "auto" and then each proxy, while "auto" lists proxies only. Putting
    // "select" into "auto" as well would make the two groups refer to each other.
    ordered_json selectTags = ordered_json::array({"auto"});
    for (const auto& tag : tags) {
        selectTags.push_back(tag);
    }
    ordered_json outbounds = ordered_json::array();
    outbounds.push_back(
        {{"type", "selector"}, {"tag", "select"}, {"outbounds", selectTags}, {"default", "auto"}});
    outbounds.push_back({{"type", "urltest"}, {"tag", "auto"}, {"outbounds", tags}});
    std::size_t index = 0;
    // The two branches differ in value category, so the conditional yields a temporary copy, and
    // binding it to a const reference keeps it alive for the loop.
    const auto& source =
        config.is_object() && config.contains("outbounds") && config["outbounds"].is_array()
            ? config["outbounds"]
            : ordered_json::array();
    for (const auto& outbound : source) {
        // Must skip exactly what proxiesOf skips, as `index` advances only for the outbounds kept.
        // With [selector, A, dns, B], A takes proxies[0] and B proxies[1]; a looser test here
        // would read past the end.
        if (!outbound.is_object() || !outbound.contains("type") || !outbound["type"].is_string() ||
            kNonProxyTypes.count(outbound["type"].get<std::string>()) != 0 ||
            outbound["type"].get<std::string>().empty()) {
            continue;
        }
        // Only the tag is replaced, so that it matches the names listed in the two groups; all
        // other settings stay as stored.
        ordered_json copy = outbound;
        copy["tag"] = proxies[index++].tag;
        outbounds.push_back(std::move(copy));
    }
    full["outbounds"] = std::move(outbounds);
    return full;
}

}  // namespace velqor::standin
