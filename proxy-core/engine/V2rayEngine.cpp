/*
 * Runs v2ray behind the mixed port and keeps the two in step. start makes a password and key per
 * carried outbound, opens the front, then hands the generated configuration to the child process;
 * stop takes both down again. Port, keys and configuration are kept for the whole run, so restart
 * can bring back an identical v2ray while the front stays open with the same keys. An empty key
 * marks an outbound that is not carried, and the calls that take an index use it to turn such
 * outbounds away. The mutex guards only these remembered values.
 */
#include "engine/V2rayEngine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "front/TrojanRequest.h"

namespace velqor::proxycore {

namespace {

// A free loopback port for the engine's inbound, or 0.
int freeLoopbackPort() {
    // Binding with port 0 makes the kernel pick a free port, which getsockname then reads back.
    // The socket is closed again because v2ray has to bind that port itself.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// The kernel's flag of a task on its way out (include/linux/sched.h).
constexpr unsigned long kExiting = 0x00000004;

}  // namespace

V2rayEngine::V2rayEngine(std::string executable, MixedPortFront::Settings front)
    : process_(std::move(executable)), frontSettings_(std::move(front)) {
    // 128 + 64 = 192 is a lower bound: a caller may reserve more descriptors, but a smaller figure
    // is raised to 192.
    frontSettings_.reservedDescriptors =
        std::max(frontSettings_.reservedDescriptors, reservedDescriptors);
}

std::string V2rayEngine::unsupportedReason(const nlohmann::ordered_json& outbound) const {
    return V2rayConfigBuilder::unsupportedReason(outbound);
}

std::string V2rayEngine::start(const Plan& plan) {
    // A start on a running engine replaces it; stop() also clears the remembered state, so a start
    // that fails below leaves none of the earlier run behind.
    stop();
    std::vector<std::string> passwords(plan.outbounds.size());
    std::vector<std::string> keys(plan.outbounds.size());
    bool carried = false;
    for (std::size_t i = 0; i < plan.outbounds.size(); ++i) {
        if (unsupportedReason(plan.outbounds[i]).empty()) {
            passwords[i] = TrojanRequest::newPassword();
            keys[i] = TrojanRequest::keyOf(passwords[i]);
            carried = true;
        }
    }
    if (!carried) {
        return "none of the outbounds can be carried";
    }
    const int port = freeLoopbackPort();
    if (port == 0) {
        return "no free loopback port for the engine";
    }
    MixedPortFront::Settings settings = frontSettings_;
    settings.enginePort = port;
    settings.keys = keys;
    // The front gets this check as a callback and may run it for as long as it listens, so this
    // object must outlive that.
    settings.engineAlive = [this] { return engineAlive(); };
    front_.setRedirect(plan.redirect);
    front_.setDnsUpstream(plan.dnsUpstream);
    // The front opens first, so a mixed port that is already taken is reported before any child is
    // started. Should v2ray then fail, the front is stopped again.
    if (auto error = front_.listen(plan.listenHost, plan.mixedPort, std::move(settings));
        !error.empty()) {
        return error;
    }
    // Set before the child starts, because its first lines already pass through the filter in
    // setHandlers.
    errorsOnly_ = plan.logLevel == "error";
    auto config =
        V2rayConfigBuilder::build(plan.outbounds, {port, passwords}, plan.logLevel).dump();
    if (auto error = process_.start(config, startLimit); !error.empty()) {
        front_.stop();
        return error;
    }
    std::lock_guard lock(mutex_);
    enginePort_ = port;
    keys_ = std::move(keys);
    config_ = std::move(config);
    return {};
}

void V2rayEngine::stop() {
    front_.stop();
    process_.stop();
    std::lock_guard lock(mutex_);
    enginePort_ = 0;
    keys_.clear();
    config_.clear();
}

std::string V2rayEngine::restart() {
    std::string config;
    {
        // The configuration is copied so that the mutex is not held through a start that may take
        // seconds. It stays stored when that start fails, so restart can be called again.
        std::lock_guard lock(mutex_);
        config = config_;
    }
    if (config.empty()) {
        return "the engine is not started";
    }
    front_.abortAll();
    process_.stop();
    return process_.start(config, startLimit);
}

int V2rayEngine::enginePort() const {
    std::lock_guard lock(mutex_);
    return enginePort_;
}

std::string V2rayEngine::keyOf(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return index < keys_.size() ? keys_[index] : std::string();
}

bool V2rayEngine::engineAlive() const {
    const pid_t pid = process_.pid();
    if (pid <= 0) {
        return false;
    }
    // "pid (name) state ppid pgrp session tty tpgid flags ...": a killed
    // child ends its streams only after the kernel marked it exiting.
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    // The last ')' is sought because the name may itself hold spaces or brackets. In "4242 (v2ray)
    // S 4200 4242 4100 0 -1 4194560" the five numbers after the state are skipped; 4194560 has bit
    // 4 clear, so the child lives, while 4194564 would mean it is exiting.
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return false;
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    char state = 0;
    long skipped = 0;
    unsigned long flags = 0;
    fields >> state >> skipped >> skipped >> skipped >> skipped >> skipped >> flags;
    return fields && state != 'Z' && state != 'X' && (flags & kExiting) == 0;
}

void V2rayEngine::route(std::size_t index) {
    if (!keyOf(index).empty()) {
        front_.setTarget(index);
    }
}

void V2rayEngine::redirect(const RedirectPolicy::Options& options,
                           const std::optional<DnsUpstream>& dnsUpstream) {
    front_.setRedirect(options);
    front_.setDnsUpstream(dnsUpstream);
}

// The probe signs in to v2ray's inbound with the outbound's own key, so it measures that outbound
// whichever one the mixed port is routed to.
std::int32_t V2rayEngine::measure(std::size_t index, const std::string& url,
                                  std::chrono::milliseconds limit) {
    const auto key = keyOf(index);
    if (key.empty()) {
        return failedDelay;
    }
    return LatencyProbe::measure({enginePort(), key}, url, limit).value_or(failedDelay);
}

std::optional<std::string> V2rayEngine::fetch(std::size_t index, const std::string& url,
                                              std::chrono::milliseconds limit) {
    const auto key = keyOf(index);
    if (key.empty()) {
        return std::nullopt;
    }
    return LatencyProbe::fetch({enginePort(), key}, url, limit);
}

ProxyEngine::Traffic V2rayEngine::traffic(std::size_t index) const {
    const auto counts = front_.counts(index);
    return {counts.upload, counts.download};
}

void V2rayEngine::setHandlers(OutputHandler output, ExitHandler exit) {
    auto filtered = [this, output = std::move(output)](const std::string& line) {
        // v2ray's start message is itself a warning and is dropped here too. That does no harm to
        // the start, since V2rayProcess recognises it before it calls this handler.
        if (errorsOnly_ && EngineLine::levelOf(line) == EngineLine::Level::warning) {
            return;
        }
        if (output) {
            output(line);
        }
    };
    process_.setHandlers(std::move(filtered), std::move(exit));
}

}  // namespace velqor::proxycore
