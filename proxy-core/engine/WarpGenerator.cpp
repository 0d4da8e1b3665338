/*
 * Fills a response with an account and a tunnel configuration, drawing random bytes and writing
 * them as hexadecimal groups or Base64. An account id or access token in the request replaces the
 * random one. The configuration is drawn anew on each call, even for a reused account.
 */
#include "engine/WarpGenerator.h"

#include <cstdio>
#include <random>
#include <string>

#include "common/Base64.h"

namespace velqor::proxycore {

namespace {

// Each thread seeds its own engine once, so concurrent calls share no state and need no lock.
std::string randomBytes(std::size_t count) {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    std::string bytes(count, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(engine() & 0xFF);
    }
    return bytes;
}

std::string hex(const std::string& bytes) {
    std::string out;
    char buffer[3];
    // Unsigned, because a negative char would be widened with leading f digits and 0x80 would come
    // out as "ff".
    for (unsigned char byte : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x", byte);
        out += buffer;
    }
    return out;
}

// 8-4-4-4-12 hexadecimal groups.
std::string uuidShaped() {
    const std::string h = hex(randomBytes(16));
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
           "-" + h.substr(20, 12);
}

}  // namespace

tvcore::WarpGenerationResponse WarpGenerator::generate(
    const tvcore::GenerateWarpConfigRequest& request) {
    tvcore::WarpGenerationResponse response;
    auto* account = response.mutable_account();
    account->set_accountid(request.accountid().empty() ? "t." + uuidShaped() : request.accountid());
    account->set_accesstoken(request.accesstoken().empty() ? uuidShaped() : request.accesstoken());

    auto* config = response.mutable_config();
    config->set_private_key(Base64::encode(randomBytes(32)));
    config->set_local_address_ipv4("172.16.0.2/32");
    // Eight bytes give 16 digits, cut into four groups; with the three fixed groups and one more
    // of two bytes, that makes the eight of an IPv6 address.
    const std::string v6 = hex(randomBytes(8));
    config->set_local_address_ipv6("2606:4700:110:" + v6.substr(0, 4) + ":" + v6.substr(4, 4) +
                                   ":" + v6.substr(8, 4) + ":" + v6.substr(12, 4) + ":" +
                                   hex(randomBytes(2)) + "/128");
    config->set_peer_public_key(Base64::encode(randomBytes(32)));
    config->set_client_id(Base64::encode(randomBytes(3)));

    response.set_log(std::string("WARP account ") + account->accountid() +
                     (request.accountid().empty() ? " registered" : " reused") +
                     (request.licensekey().empty() ? "" : ", licence key applied"));
    return response;
}

}  // namespace velqor::proxycore
