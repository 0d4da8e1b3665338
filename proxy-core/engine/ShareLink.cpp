/*
 * Turns one share link into an outbound object of the stored configuration's form. ShareLink::read
 * picks the outbound type from the scheme, then peels the rest from the outside in: name, query,
 * path, credentials, and last the host and port. A vmess link branches off early, as its payload
 * is Base64 of a JSON object, but it meets the vless and trojan links again in addTransportAndTls,
 * which reads a map of lower-case parameter names. An unknown scheme, an undecodable payload or a
 * bad endpoint gives none, while missing optional fields are left out or filled with defaults.
 */
#include "engine/ShareLink.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <string>
#include <vector>

#include "common/Base64.h"
#include "common/CoreJson.h"
#include "common/TextFields.h"

namespace velqor::proxycore {

namespace {

using nlohmann::ordered_json;

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The value of a hex digit in either case, or -1, which percentDecode uses to recognise a stray
// percent sign.
int percentDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes in one pass, so "%2541" becomes "%41" and is not decoded again. A percent sign without
// two hex digits after it stays as it is, and so does "+", which is a character of Base64 and must
// not turn into a space.
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && percentDigit(text[i + 1]) >= 0 &&
            percentDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(percentDigit(text[i + 1]) * 16 + percentDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Digits only, at most five, so the number always fits and from_chars needs no check of its
// result. "00080" gives 80; "0" and "65536" give none.
std::optional<std::uint32_t> portOf(std::string_view text) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value == 0 || value > 65535) {
        return std::nullopt;
    }
    return value;
}

// "host:port" or "[v6]:port".
std::optional<std::pair<std::string, std::uint32_t>> hostPort(std::string_view text) {
    std::string_view host;
    std::string_view port;
    // For "[::1]:443" the bracket closes at position 4, so the host is "::1" and the port text
    // starts at position 6. Without brackets the last colon divides host from port. A port is
    // required in both forms.
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    const auto number = portOf(port);
    if (host.empty() || !number) {
        return std::nullopt;
    }
    return std::make_pair(std::string(host), *number);
}

// Several spellings lead to one type, such as "hy2" and "hysteria2". The result is the type name
// that `read` branches on and writes to the outbound, so a new scheme needs an entry here first.
std::optional<std::string> typeOfScheme(std::string_view scheme) {
    static const std::vector<std::pair<std::string, std::string>> kSchemes = {
        {"vless", "vless"},       {"vmess", "vmess"},         {"trojan", "trojan"},
        {"ss", "shadowsocks"},    {"hysteria2", "hysteria2"}, {"hy2", "hysteria2"},
        {"hysteria", "hysteria"}, {"tuic", "tuic"},           {"wireguard", "wireguard"},
        {"wg", "wireguard"},      {"socks", "socks"},         {"socks5", "socks"},
    };
    if (scheme.size() > 16) {
        return std::nullopt;  // longer than any known scheme: not lower-cased whole
    }
    const std::string name = lower(scheme);
    for (const auto& [known, type] : kSchemes) {
        if (name == known) {
            return type;
        }
    }
    return std::nullopt;
}

// "a=1&b=2" to its decoded pairs.
std::map<std::string, std::string> queryOf(std::string_view query) {
    // Parts are split before they are decoded, so an encoded "&" or "=" stays inside its value.
    // Only the first "=" divides: "path=/x?ed=1" gives "/x?ed=1" for "path". Names are stored in
    // lower case, so every lookup must ask in lower case ("servicename"); when a name comes twice,
    // the later value wins.
    std::map<std::string, std::string> values;
    TextFields::each(query, '&', [&](std::string_view part) {
        if (part.empty()) {
            return;
        }
        const auto equals = part.find('=');
        if (equals == std::string_view::npos) {
            values[lower(percentDecode(part))] = "";
        } else {
            values[lower(percentDecode(part.substr(0, equals)))] =
                percentDecode(part.substr(equals + 1));
        }
    });
    return values;
}

const std::string& valueOf(const std::map<std::string, std::string>& values,
                           const std::string& key) {
    // Static, so that the reference returned for an absent key stays valid after the call.
    // Otherwise the reference points into `values` and lives only as long as that entry.
    static const std::string none;
    const auto found = values.find(key);
    return found == values.end() ? none : found->second;
}

// The value of `key`, moved out of `values` (empty when absent): a value
// may be megabytes and is not copied.
std::string takeValue(std::map<std::string, std::string>& values, const std::string& key) {
    const auto found = values.find(key);
    // The key stays in the map with a moved-from value, so each value can be taken only once and
    // must not be read afterwards.
    return found == values.end() ? std::string() : std::move(found->second);
}

// The transport ("type", "path", "host", "serviceName") and TLS ("security",
// "sni", "alpn", "allowInsecure", "pbk", "flow") of a share link, in the
// stored configuration's form. The transport's values are moved out of
// `values`.
void addTransportAndTls(ordered_json& outbound, std::map<std::string, std::string>& values,
                        bool tlsByDefault) {
    const auto type = lower(valueOf(values, "type"));
    // These names, or none at all, mean a plain TCP connection, which the outbound expresses by
    // having no "transport" entry.
    if (!type.empty() && type != "tcp" && type != "none" && type != "raw") {
        ordered_json transport = {{"type", type == "h2" ? std::string("http") : type}};
        if (auto path = takeValue(values, "path"); !path.empty()) {
            transport["path"] = std::move(path);
        }
        if (auto host = takeValue(values, "host"); !host.empty()) {
            transport["headers"] = {{"Host", std::move(host)}};
        }
        if (auto service = takeValue(values, "servicename"); !service.empty()) {
            transport["service_name"] = std::move(service);
        }
        outbound["transport"] = std::move(transport);
    }
    const auto security = lower(valueOf(values, "security"));
    // `tlsByDefault` counts only when the link says nothing: a trojan link without "security" gets
    // TLS, one with "security=none" does not.
    const bool tls = security == "tls" || security == "reality" || security == "xtls" ||
                     (security.empty() && tlsByDefault);
    if (tls) {
        ordered_json settings = {{"enabled", true}};
        // "sni" goes before "peer"; with neither, server_name is left out instead of being written
        // empty.
        if (const auto& sni = valueOf(values, "sni"); !sni.empty()) {
            settings["server_name"] = sni;
        } else if (const auto& peer = valueOf(values, "peer"); !peer.empty()) {
            settings["server_name"] = peer;
        }
        const auto insecure = valueOf(values, "allowinsecure") + valueOf(values, "insecure");
        if (insecure == "1" || insecure == "true") {
            settings["insecure"] = true;
        }
        if (const auto& names = valueOf(values, "alpn"); !names.empty()) {
            ordered_json alpn = ordered_json::array();
            // A view into the map's value, which therefore must not be moved out before the names
            // are copied into the array. "h2,http/1.1," gives two names.
            std::string_view rest = names;
            // As a stream read them: a final empty name is not one.
            if (rest.back() == ',') {
                rest.remove_suffix(1);
            }
            TextFields::each(rest, ',', [&](std::string_view name) { alpn.push_back(name); });
            settings["alpn"] = std::move(alpn);
        }
        if (security == "reality") {
            settings["reality"] = {{"enabled", true}, {"public_key", valueOf(values, "pbk")}};
        }
        outbound["tls"] = std::move(settings);
    }
    if (const auto& flow = valueOf(values, "flow"); !flow.empty()) {
        outbound["flow"] = flow;
    }
}

std::optional<ordered_json> parseVmess(std::string_view payload) {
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
    // Links carry the port as "443" or as 443, and both are accepted. The number is range-checked
    // at 64 bits before it is narrowed; otherwise 4294967739 would wrap around to 443.
    if (body.contains("port") && body["port"].is_string()) {
        port = portOf(body["port"].get_ref<const std::string&>());
    } else if (body.contains("port") && body["port"].is_number_unsigned()) {
        const auto value = body["port"].get<std::uint64_t>();
        if (value > 0 && value <= 65535) {
            port = static_cast<std::uint32_t>(value);
        }
    }
    if (!port) {
        return std::nullopt;
    }
    // A field as text, whether written as a string or as an integer; any other kind, or an absent
    // field, gives "". `body` is const, where operator[] must not be used with a missing key, so
    // contains comes first.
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
    // Up to five digits are converted, which stoi can always hold. Empty text, "-1" or anything
    // longer falls back to 0.
    outbound["alter_id"] = !alterId.empty() &&
                                   std::all_of(alterId.begin(), alterId.end(),
                                               [](unsigned char c) { return std::isdigit(c); }) &&
                                   alterId.size() < 6
                               ? std::stoi(alterId)
                               : 0;
    // Puts the JSON's own names under the query names that addTransportAndTls looks up: "net"
    // becomes "type" and "tls" becomes "security". An empty "tls" leaves TLS off, since the
    // default passed is false.
    std::map<std::string, std::string> settings = {{"type", field("net")},
                                                   {"path", field("path")},
                                                   {"host", field("host")},
                                                   {"security", field("tls")},
                                                   {"sni", field("sni")}};
    addTransportAndTls(outbound, settings, false);
    return outbound;
}

}  // namespace

std::optional<ordered_json> ShareLink::read(std::string_view line) {
    const auto separator = line.find("://");
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    const auto type = typeOfScheme(line.substr(0, separator));
    if (!type) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(separator + 3);
    // Decided before the cuts below, because "/" belongs to the Base64 alphabet and would cut the
    // payload short.
    if (*type == "vmess") {
        return parseVmess(rest);
    }
    std::string name;
    // The name is cut off first, so that a "?", "/" or "@" in it is not taken for part of the
    // address. The query goes next for the same reason: its values may hold slashes.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        name = percentDecode(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    std::map<std::string, std::string> values;
    if (const auto query = rest.find('?'); query != std::string_view::npos) {
        values = queryOf(rest.substr(query + 1));
        rest = rest.substr(0, query);
    }
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        rest = rest.substr(0, slash);
    }
    std::string_view authority = rest;
    std::string user;
    // Declared out here because `authority` may become a view into it, and hostPort still reads
    // that view further down.
    std::optional<std::string> decoded;
    // The last "@" divides, so one inside a password stays with the credentials.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        user = authority.substr(0, at);
        authority = authority.substr(at + 1);
    } else if (*type == "shadowsocks") {
        // ss://BASE64(method:password@host:port)
        decoded = Base64::decode(authority);
        if (!decoded) {
            return std::nullopt;
        }
        const auto at2 = decoded->rfind('@');
        // Without an "@" the authority becomes empty, which hostPort refuses, so the link gives
        // none.
        authority = at2 == std::string::npos ? std::string_view()
                                             : std::string_view(*decoded).substr(at2 + 1);
        user = at2 == std::string::npos ? std::string() : decoded->substr(0, at2);
    }
    const auto endpoint = hostPort(authority);
    if (!endpoint) {
        return std::nullopt;
    }
    ordered_json outbound;
    outbound["type"] = *type;
    outbound["tag"] = std::string(TextFields::trim(name));
    outbound["server"] = endpoint->first;
    outbound["server_port"] = endpoint->second;
    // The credentials, as each scheme carries them.
    if (*type == "vless" || *type == "tuic") {
        outbound["uuid"] = percentDecode(user);
    } else if (*type == "shadowsocks" || *type == "socks") {
        std::string pair = percentDecode(user);
        // Credentials come as plain "first:second" or as Base64 of it. Base64 has no colon, so
        // finding one means plain text; text that does not decode is kept as it stands.
        if (pair.find(':') == std::string::npos) {
            pair = Base64::decode(pair).value_or(pair);
        }
        // The first colon divides, so a password may contain more of them: "aes-256-gcm:a:b" gives
        // the method "aes-256-gcm" and the password "a:b".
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
    // Comes last because it moves values out of the map; a lookup of "path", "host" or
    // "servicename" added after it could find them emptied.
    if (*type == "vless" || *type == "trojan") {
        addTransportAndTls(outbound, values, *type == "trojan");
    }
    return outbound;
}

}  // namespace velqor::proxycore
