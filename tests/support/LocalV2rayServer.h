#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RefusingPort.h"
#include "engine/V2rayProcess.h"

namespace velqor::testing {

// Debian's v2ray in the server role on loopback: VLESS, VMess, Trojan and
// Shadowsocks inbounds on free ports, each going straight out. `outbounds()`
// are the matching client outbounds as a stored configuration holds them.
// The child is stopped (and reaped) with this object. For targets that link
// the core's server library.
class LocalV2rayServer {
  public:
    static constexpr auto userId = "5f0c3a8e-2b6d-4c1e-9a7f-3d2e1b0c9a8d";
    static constexpr auto password = "loopback-test-password";

    LocalV2rayServer() {
        const auto ports = freePorts(4);
        vless_ = ports[0];
        vmess_ = ports[1];
        trojan_ = ports[2];
        shadowsocks_ = ports[3];
        nlohmann::json config = {
            {"log", {{"loglevel", "warning"}, {"access", "none"}}},
            {"inbounds",
             {{{"listen", "127.0.0.1"},
               {"port", vless_},
               {"protocol", "vless"},
               {"settings", {{"clients", {{{"id", userId}}}}, {"decryption", "none"}}}},
              {{"listen", "127.0.0.1"},
               {"port", vmess_},
               {"protocol", "vmess"},
               {"settings", {{"clients", {{{"id", userId}, {"alterId", 0}}}}}}},
              {{"listen", "127.0.0.1"},
               {"port", trojan_},
               {"protocol", "trojan"},
               {"settings", {{"clients", {{{"password", password}}}}}}},
              {{"listen", "127.0.0.1"},
               {"port", shadowsocks_},
               {"protocol", "shadowsocks"},
               {"settings",
                {{"method", "aes-128-gcm"}, {"password", password}, {"network", "tcp,udp"}}}}}},
            {"outbounds", {{{"protocol", "freedom"}}}},
            // Ends a connection when the site ends it, as a well-run server
            // does (v2ray's default holds it a second more).
            {"policy", {{"levels", {{"0", {{"uplinkOnly", 0}, {"downlinkOnly", 5}}}}}}}};
        error_ = process_.start(config.dump(), std::chrono::seconds(10));
    }
    ~LocalV2rayServer() { process_.stop(); }
    LocalV2rayServer(const LocalV2rayServer&) = delete;
    LocalV2rayServer& operator=(const LocalV2rayServer&) = delete;

    // "" once it serves; else why not.
    const std::string& error() const { return error_; }
    void stop() { process_.stop(); }

    nlohmann::ordered_json vless(const std::string& tag = "VLESS") const {
        return {{"type", "vless"},
                {"tag", tag},
                {"server", "127.0.0.1"},
                {"server_port", vless_},
                {"uuid", userId}};
    }
    nlohmann::ordered_json vmess(const std::string& tag = "VMess") const {
        return {{"type", "vmess"},       {"tag", tag},     {"server", "127.0.0.1"},
                {"server_port", vmess_}, {"uuid", userId}, {"security", "auto"}};
    }
    nlohmann::ordered_json trojan(const std::string& tag = "Trojan") const {
        return {{"type", "trojan"},
                {"tag", tag},
                {"server", "127.0.0.1"},
                {"server_port", trojan_},
                {"password", password}};
    }
    nlohmann::ordered_json shadowsocks(const std::string& tag = "Shadowsocks") const {
        return {{"type", "shadowsocks"},   {"tag", tag},
                {"server", "127.0.0.1"},   {"server_port", shadowsocks_},
                {"method", "aes-128-gcm"}, {"password", password}};
    }

    // Free loopback ports, all distinct: each is held until all are found.
    static std::vector<int> freePorts(std::size_t count) {
        std::vector<std::unique_ptr<RefusingPort>> held;
        std::vector<int> ports;
        for (std::size_t i = 0; i < count; ++i) {
            held.push_back(std::make_unique<RefusingPort>());
            ports.push_back(held.back()->port());
        }
        return ports;
    }

  private:
    proxycore::V2rayProcess process_;
    std::string error_;
    int vless_ = 0;
    int vmess_ = 0;
    int trojan_ = 0;
    int shadowsocks_ = 0;
};

}  // namespace velqor::testing
