/*
 * Checks stored outbounds and translates them into v2ray's JSON. unsupportedReason is the gate:
 * outboundOf and the helpers under it read members without checking them again, so they rely on an
 * outbound having passed it. build then ties the pieces together by index: an outbound's password
 * identifies a user of the trojan inbound, a routing rule matches that user, and the rule names
 * the tag of the translated outbound. A feature accepted in the gate therefore needs a matching
 * translation in outboundOf or streamOf, or it would be lost without a word.
 */
#include "engine/V2rayConfigBuilder.h"

#include <algorithm>
#include <array>

namespace velqor::proxycore {

namespace {

using nlohmann::ordered_json;

// Absent, wrongly typed and empty members all come out as "", so callers need a single test for
// "not given".
std::string textOf(const ordered_json& object, const char* key) {
    if (object.is_object() && object.contains(key) && object[key].is_string()) {
        return object[key].get<std::string>();
    }
    return {};
}

bool hasText(const ordered_json& object, const char* key) {
    return !textOf(object, key).empty();
}

// 0 stands for "no usable port": 443 gives 443, while 70000, -1, the string "443" and a missing
// member give 0. The value is read as 64 bits so that the range check sees a large number before
// it is narrowed to int.
int portNumberOf(const ordered_json& outbound) {
    if (outbound.contains("server_port") && outbound["server_port"].is_number_integer()) {
        const auto port = outbound["server_port"].get<std::int64_t>();
        return port >= 1 && port <= 65535 ? static_cast<int>(port) : 0;
    }
    return 0;
}

bool tlsEnabled(const ordered_json& outbound) {
    return outbound.contains("tls") && outbound["tls"].is_object() &&
           outbound["tls"].value("enabled", false);
}

// Both spellings of the ChaCha20 cipher pass here; outboundOf rewrites the "ietf" one to the other
// before v2ray sees it.
const std::array<const char*, 5> kAeadCiphers = {"aes-128-gcm", "aes-256-gcm", "chacha20-poly1305",
                                                 "chacha20-ietf-poly1305", "none"};

// Covers only what streamOf has to express. A transport without a type counts as plain TCP,
// because streamOf also falls back to "tcp" for whatever is not "ws"; a type let through here
// without a branch there would be dialled as TCP.
std::string transportReason(const ordered_json& outbound) {
    if (outbound.contains("transport") && outbound["transport"].is_object()) {
        const auto type = textOf(outbound["transport"], "type");
        if (!type.empty() && type != "tcp" && type != "ws") {
            return "the " + type + " transport is not supported";
        }
    }
    if (tlsEnabled(outbound)) {
        const auto& tls = outbound["tls"];
        if (tls.contains("reality") && tls["reality"].is_object() &&
            tls["reality"].value("enabled", false)) {
            return "REALITY is not supported";
        }
    }
    return {};
}

// Builds v2ray's streamSettings from two independent choices, the network and the security. A
// WebSocket outbound with TLS enabled ends up with wsSettings, network "ws", security "tls" and
// tlsSettings; one with neither gets only network "tcp" and security "none".
ordered_json streamOf(const ordered_json& outbound) {
    ordered_json stream = ordered_json::object();
    std::string network = "tcp";
    if (outbound.contains("transport") && outbound["transport"].is_object() &&
        textOf(outbound["transport"], "type") == "ws") {
        const auto& transport = outbound["transport"];
        network = "ws";
        ordered_json ws = ordered_json::object();
        ws["path"] = hasText(transport, "path") ? textOf(transport, "path") : std::string("/");
        if (transport.contains("headers") && transport["headers"].is_object()) {
            ordered_json headers = ordered_json::object();
            // A header is passed on as one string, while the stored form may hold a list: {"Host":
            // ["a", "b"]} becomes {"Host": "a"}. Values of another kind and empty lists are left
            // out.
            for (const auto& [name, value] : transport["headers"].items()) {
                if (value.is_string()) {
                    headers[name] = value;
                } else if (value.is_array() && !value.empty() && value[0].is_string()) {
                    headers[name] = value[0];
                }
            }
            if (!headers.empty()) {
                ws["headers"] = std::move(headers);
            }
        }
        stream["wsSettings"] = std::move(ws);
    }
    stream["network"] = network;
    if (tlsEnabled(outbound)) {
        const auto& tls = outbound["tls"];
        ordered_json settings = ordered_json::object();
        // Without a name of its own, TLS uses the address that is dialled, so the handshake still
        // has a name to present and check.
        settings["serverName"] =
            hasText(tls, "server_name") ? textOf(tls, "server_name") : textOf(outbound, "server");
        settings["allowInsecure"] = tls.value("insecure", false);
        if (tls.contains("alpn") && tls["alpn"].is_array()) {
            settings["alpn"] = tls["alpn"];
        }
        stream["security"] = "tls";
        stream["tlsSettings"] = std::move(settings);
    } else {
        stream["security"] = "none";
    }
    return stream;
}

// The shape shared by SOCKS and HTTP servers. The user name decides about the login: without one
// no "users" member is written, and a password standing alone is ignored.
ordered_json serverWithUser(const ordered_json& outbound) {
    ordered_json server = {{"address", textOf(outbound, "server")},
                           {"port", portNumberOf(outbound)}};
    const auto user = textOf(outbound, "username");
    if (!user.empty()) {
        server["users"] =
            ordered_json::array({{{"user", user}, {"pass", textOf(outbound, "password")}}});
    }
    return server;
}

}  // namespace

// The checks run from the general to the particular and the first failure is the one reported:
// kind, address and port, credentials, cipher, then transport and TLS. "direct" leaves at once,
// since it has no server to check.
std::string V2rayConfigBuilder::unsupportedReason(const ordered_json& outbound) {
    const auto type = textOf(outbound, "type");
    if (type == "direct") {
        return {};
    }
    const bool known = type == "vless" || type == "vmess" || type == "trojan" ||
                       type == "shadowsocks" || type == "socks" || type == "http";
    if (!known) {
        return (type.empty() ? std::string("this kind") : type) + " is not supported";
    }
    if (!hasText(outbound, "server") || portNumberOf(outbound) == 0) {
        return "server address or port missing";
    }
    if (type == "vless" || type == "vmess") {
        if (!hasText(outbound, "uuid")) {
            return "user id missing";
        }
        // outboundOf writes no flow, so an outbound asking for one must be refused here; otherwise
        // it would be dialled with settings its server does not expect.
        if (type == "vless" && hasText(outbound, "flow")) {
            return "VLESS flow " + textOf(outbound, "flow") + " is not supported";
        }
    }
    if (type == "trojan" && !hasText(outbound, "password")) {
        return "password missing";
    }
    if (type == "shadowsocks") {
        const auto method = textOf(outbound, "method");
        if (std::none_of(kAeadCiphers.begin(), kAeadCiphers.end(),
                         [&](const char* cipher) { return method == cipher; })) {
            return "Shadowsocks method " + (method.empty() ? std::string("(none)") : method) +
                   " is not supported";
        }
        if (hasText(outbound, "plugin")) {
            return "Shadowsocks plugins are not supported";
        }
    }
    // outboundOf gives these three kinds no streamSettings. Accepting TLS here would mean
    // connecting without it, in spite of what the configuration asks for.
    if ((type == "socks" || type == "http" || type == "shadowsocks") &&
        ((outbound.contains("transport") && outbound["transport"].is_object()) ||
         tlsEnabled(outbound))) {
        return type + " over a transport or TLS is not supported";
    }
    return transportReason(outbound);
}

// Expects an outbound that unsupportedReason accepts. A kind it does not know passes through every
// branch and comes back as an empty object, with no error.
ordered_json V2rayConfigBuilder::outboundOf(const ordered_json& outbound) {
    const auto type = textOf(outbound, "type");
    ordered_json out = ordered_json::object();
    if (type == "direct") {
        out["protocol"] = "freedom";
        return out;
    }
    const auto address = textOf(outbound, "server");
    const int port = portNumberOf(outbound);
    if (type == "vless") {
        out["protocol"] = "vless";
        // nlohmann::json reads a braced list of pairs that start with strings as an object. The
        // explicit array() calls keep the one-element server and user lists arrays, which is the
        // form v2ray parses.
        out["settings"] = {
            {"vnext", ordered_json::array({{{"address", address},
                                            {"port", port},
                                            {"users", ordered_json::array({{
                                                          {"id", textOf(outbound, "uuid")},
                                                          {"encryption", "none"},
                                                      }})}}})}};
    } else if (type == "vmess") {
        int alterId = 0;
        if (outbound.contains("alter_id") && outbound["alter_id"].is_number_integer()) {
            alterId = outbound["alter_id"].get<int>();
        }
        // An empty cipher choice becomes "auto", which leaves the pick to v2ray; any other text is
        // passed on unchecked.
        const auto security = textOf(outbound, "security");
        out["protocol"] = "vmess";
        out["settings"] = {
            {"vnext",
             ordered_json::array({{{"address", address},
                                   {"port", port},
                                   {"users", ordered_json::array({{
                                                 {"id", textOf(outbound, "uuid")},
                                                 {"alterId", alterId},
                                                 {"security", security.empty() ? "auto" : security},
                                             }})}}})}};
    } else if (type == "trojan") {
        out["protocol"] = "trojan";
        out["settings"] = {
            {"servers", ordered_json::array({{{"address", address},
                                              {"port", port},
                                              {"password", textOf(outbound, "password")}}})}};
    } else if (type == "shadowsocks") {
        auto method = textOf(outbound, "method");
        if (method == "chacha20-ietf-poly1305") {
            method = "chacha20-poly1305";
        }
        out["protocol"] = "shadowsocks";
        out["settings"] = {
            {"servers", ordered_json::array({{{"address", address},
                                              {"port", port},
                                              {"method", method},
                                              {"password", textOf(outbound, "password")}}})}};
    } else if (type == "socks" || type == "http") {
        out["protocol"] = type;
        out["settings"] = {{"servers", ordered_json::array({serverWithUser(outbound)})}};
    }
    // These are the kinds unsupportedReason lets through with a transport or TLS, so the two lists
    // have to change together.
    if (type == "vless" || type == "vmess" || type == "trojan") {
        out["streamSettings"] = streamOf(outbound);
    }
    return out;
}

// The users that build() creates carry no level of their own, and v2ray puts such users in level
// 0, so this one entry governs them all.
ordered_json V2rayConfigBuilder::policy() {
    // v2ray keeps a connection whose server has ended open for uplinkOnly
    // (2 s by default) in case the client still sends: a download that ends
    // with the server's close reached its client 2 s late. The client's
    // side has nothing left to go to then, so it ends at once. After the
    // client ends its side the server may still answer (a request sent
    // with a half-close), as long as it keeps sending: downlinkOnly stays.
    return {{"levels",
             {{"0",
               {{"uplinkOnly", 0},
                {"downlinkOnly", downlinkOnlySeconds},
                {"connIdle", 300},
                {"handshake", 4}}}}}};
}

// Index 3 gives "o3". build() writes this name both as the client's "email" and in the rule's
// "user" list; v2ray matches the two as text, so they must come from the same place.
std::string V2rayConfigBuilder::userOf(std::size_t index) {
    return "o" + std::to_string(index);
}

// With passwords {"p0", "", "p2"} for three outbounds, the inbound gets clients o0 and o2, the
// outbounds are "refuse", "out-0" and "out-2", and two rules lead o0 to out-0 and o2 to out-2.
// Skipped outbounds leave gaps and the rest are not renumbered, so an index means the same
// outbound here as it does to the caller.
ordered_json V2rayConfigBuilder::build(const std::vector<ordered_json>& outbounds,
                                       const Entry& entry, const std::string& logLevel) {
    ordered_json clients = ordered_json::array();
    // The first outbound takes what no rule names: nothing goes out that way.
    ordered_json carried = ordered_json::array({{{"tag", "refuse"}, {"protocol", "blackhole"}}});
    ordered_json rules = ordered_json::array();
    // The shorter list sets the end: an outbound beyond the passwords counts as not carried.
    for (std::size_t i = 0; i < outbounds.size() && i < entry.passwords.size(); ++i) {
        if (entry.passwords[i].empty()) {
            continue;
        }
        const auto user = userOf(i);
        clients.push_back({{"password", entry.passwords[i]}, {"email", user}});
        auto outbound = outboundOf(outbounds[i]);
        // This tag and the rule's "outboundTag" below must be built alike, or the rule would point
        // at no outbound.
        outbound["tag"] = "out-" + std::to_string(i);
        carried.push_back(std::move(outbound));
        rules.push_back({{"type", "field"},
                         {"user", ordered_json::array({user})},
                         {"outboundTag", "out-" + std::to_string(i)}});
    }
    ordered_json inbounds =
        ordered_json::array({{{"tag", "front"},
                              {"listen", "127.0.0.1"},
                              {"port", entry.port},
                              {"protocol", "trojan"},
                              {"settings", {{"clients", std::move(clients)}}},
                              {"streamSettings", {{"network", "tcp"}, {"security", "none"}}}}});
    ordered_json config = ordered_json::object();
    // v2ray says it started at its warning level: below that the start could
    // not be told. The engine drops the warnings the user did not ask for.
    const std::string engineLevel = logLevel == "error" ? "warning" : logLevel;
    config["log"] = {{"loglevel", engineLevel}, {"access", "none"}};
    config["inbounds"] = std::move(inbounds);
    config["outbounds"] = std::move(carried);
    config["routing"] = {{"domainStrategy", "AsIs"}, {"rules", std::move(rules)}};
    config["policy"] = policy();
    return config;
}

}  // namespace velqor::proxycore
