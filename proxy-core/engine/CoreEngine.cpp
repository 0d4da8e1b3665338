#include "engine/CoreEngine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "common/ConfigurationFile.h"
#include "common/CoreJson.h"
#include "engine/EngineLine.h"
#include "engine/WarpGenerator.h"
#include "systemproxy/DesktopProxySettingFactory.h"
#include "testing/TestHooks.h"

namespace velqor::proxycore {

namespace {

namespace fs = std::filesystem;

const std::string kMainGroup = "select";
const std::string kAutoGroup = "auto";

struct ReadOutcome {
    std::optional<std::string> content;
    std::string error;
};

ReadOutcome readFile(const std::string& path) {
    std::error_code error;
    if (path.empty()) {
        return {std::nullopt, "config path is empty"};
    }
    if (!fs::is_regular_file(path, error)) {
        return {std::nullopt, "open " + path + ": no such file or directory"};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {std::nullopt, "open " + path + ": " + std::strerror(errno)};
    }
    // One allocation of the file's size: a profile of megabytes is not
    // grown and copied on its way in.
    const auto size = fs::file_size(path, error);
    std::string content;
    content.resize(error ? 0 : static_cast<std::size_t>(size));
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(in.gcount()));
    for (char piece[4096]; in.read(piece, sizeof piece) || in.gcount() > 0;) {
        content.append(piece, static_cast<std::size_t>(in.gcount()));  // grew meanwhile
    }
    return {std::move(content), {}};
}

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The level of an engine line, from its record's prefix only: the rest of
// a line may quote a client.
tvcore::LogLevel levelOfEngineLine(const std::string& line) {
    switch (EngineLine::levelOf(line)) {
        case EngineLine::Level::debug:
            return tvcore::DEBUG;
        case EngineLine::Level::warning:
            return tvcore::WARNING;
        case EngineLine::Level::error:
            return tvcore::ERROR;
        case EngineLine::Level::info:
            break;
    }
    return tvcore::INFO;
}

// The options' "log-level" as v2ray names it.
std::string engineLogLevel(const nlohmann::ordered_json& options) {
    const std::string level =
        options.is_object() && options.contains("log-level") && options["log-level"].is_string()
            ? options["log-level"].get<std::string>()
            : "warn";
    if (level == "trace" || level == "debug") {
        return "debug";
    }
    if (level == "info") {
        return "info";
    }
    if (level == "warn") {
        return "warning";
    }
    return "error";
}

// Where DNS redirected in VPN mode is asked: the options'
// "remote-dns-address" (the app's default when missing); none, and `error`
// set, when the core cannot ask it.
std::optional<DnsUpstream> remoteDnsOf(const nlohmann::ordered_json& options, std::string* error) {
    std::string address = "tcp://8.8.8.8";
    if (options.is_object() && options.contains("remote-dns-address") &&
        options["remote-dns-address"].is_string()) {
        address = options["remote-dns-address"].get<std::string>();
    }
    return DnsUpstream::parse(address, error);
}

// What a lookup service said about an exit address; none without an "ip".
std::optional<tvcore::IpInfo> ipInfoOf(const std::string& body) {
    const auto parsed = CoreJson::parse(body);
    const nlohmann::json& json = parsed.value;
    if (!parsed.ok() || !json.is_object()) {
        return std::nullopt;
    }
    const auto text = [&](std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            if (json.contains(key) && json[key].is_string()) {
                return json[key].get<std::string>();
            }
        }
        return std::string();
    };
    tvcore::IpInfo info;
    info.set_ip(text({"ip", "query"}));
    if (info.ip().empty()) {
        return std::nullopt;
    }
    auto country = text({"country_code", "countryCode"});
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    info.set_country_code(country);
    info.set_region(text({"region", "regionName"}));
    info.set_city(text({"city"}));
    info.set_org(text({"org", "isp"}));
    if (json.contains("asn") && json["asn"].is_number_integer()) {
        info.set_asn(json["asn"].get<std::int32_t>());
    }
    return info;
}

bool isSecureType(const std::string& type) {
    static const std::array<const char*, 7> kSecure = {"vless",     "vmess", "trojan",   "hysteria",
                                                       "hysteria2", "tuic",  "wireguard"};
    return std::any_of(kSecure.begin(), kSecure.end(), [&](const char* t) { return type == t; });
}

tvcore::CoreInfoResponse info(tvcore::CoreStates state, tvcore::MessageType type,
                              const std::string& message) {
    tvcore::CoreInfoResponse response;
    response.set_corestate(state);
    response.set_messagetype(type);
    response.set_message(message);
    return response;
}

tvcommon::Response response(tvcommon::ResponseCode code, const std::string& message = {}) {
    tvcommon::Response out;
    out.set_code(code);
    out.set_message(message);
    return out;
}

tvcore::ParseResponse parseFailure(const std::string& message) {
    tvcore::ParseResponse out;
    out.set_responsecode(tvcommon::FAILED);
    out.set_message(message);
    return out;
}

template <typename Watch>
void prune(std::vector<Watch>& watches) {
    watches.erase(std::remove_if(watches.begin(), watches.end(),
                                 [](const Watch& w) { return w.feed.expired(); }),
                  watches.end());
}

}  // namespace

CoreEngine::CoreEngine(CoreDirectories directories, bool debug)
    : CoreEngine(std::move(directories), debug, Parts{}) {}

CoreEngine::CoreEngine(CoreDirectories directories, bool debug, Parts parts)
    : systemProxy_(parts.desktop ? parts.desktop : DesktopProxySettingFactory::forThisDesktop()),
      clock_(parts.clock ? std::move(parts.clock) : Clock(&std::chrono::steady_clock::now)),
      scripted_(std::make_unique<ScriptedEngine>()) {
    if (parts.engine) {
        main_ = std::move(parts.engine);
    } else {
        auto v2ray = std::make_unique<V2rayEngine>();
        v2ray_ = v2ray.get();
        main_ = std::move(v2ray);
    }
    configure(std::move(directories), debug);
    main_->setHandlers(
        [this](const std::string& line) { log(levelOfEngineLine(line), "v2ray: " + line); },
        [this](const std::string& words) {
            // On v2ray's supervisor: hand over to the worker, which may wait
            // for the engine.
            std::lock_guard lock(mutex_);
            const auto generation = generation_;
            tasks_.push_back([this, generation, words] { engineExited(generation, words); });
            workerWake_.notify_all();
        });
    worker_ = std::thread([this] { work(); });
    tester_ = std::thread([this] { test(); });
}

CoreEngine::~CoreEngine() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        workerWake_.notify_all();
        testerWake_.notify_all();
    }
    worker_.join();
    tester_.join();
    std::lock_guard life(lifecycle_);
    if (engine_ != nullptr) {
        engine_->stop();
    }
}

void CoreEngine::configure(CoreDirectories directories, bool debug) {
    std::lock_guard lock(mutex_);
    boxLog_.setWorkingDir(directories.workingDir);
    directories_ = std::move(directories);
    debug_ = debug;
    systemProxy_.setWorkingDir(directories_.workingDir);
    systemProxy_.recover(
        [this](tvcore::LogLevel level, const std::string& message) { logLocked(level, message); });
}

std::int32_t CoreEngine::delayFor(const std::string& tag) {
    return ScriptedEngine::delayFor(tag);
}

// ---- requests ------------------------------------------------------------

tvcore::CoreInfoResponse CoreEngine::start(const tvcore::StartRequest& request) {
    std::lock_guard life(lifecycle_);
    return startRunning(request);
}

tvcore::CoreInfoResponse CoreEngine::restart(const tvcore::StartRequest& request) {
    std::lock_guard life(lifecycle_);
    bool running = false;
    {
        std::lock_guard lock(mutex_);
        logLocked(tvcore::INFO, "restarting");
        running = state_ == tvcore::STARTED || state_ == tvcore::STARTING;
    }
    if (running) {
        stopRunning();
    }
    return startRunning(request);
}

tvcore::CoreInfoResponse CoreEngine::startRunning(const tvcore::StartRequest& request) {
    std::unique_lock lock(mutex_);
    if (state_ == tvcore::STARTED || state_ == tvcore::STARTING) {
        logLocked(tvcore::WARNING, "start requested while the core is running");
        return info(state_, tvcore::ALREADY_STARTED, "core is already started");
    }
    if (const auto failure = TestHooks::startFailure()) {
        logLocked(tvcore::ERROR, "start failed: " + tvcore::MessageType_Name(failure->type) + " " +
                                     failure->message);
        setStateLocked(tvcore::STOPPED, failure->type, failure->message);
        return infoLocked();
    }
    const auto fail = [this](tvcore::MessageType type, const std::string& message) {
        logLocked(tvcore::ERROR, "start failed: " + tvcore::MessageType_Name(type) + " " + message);
        setStateLocked(tvcore::STOPPED, type, message);
        return infoLocked();
    };
    const auto file = readFile(request.configpath());
    if (!file.content) {
        return fail(tvcore::ERROR_READING_CONFIG, file.error);
    }
    const auto parsed = ConfigParser::parseConfiguration(*file.content);
    switch (parsed.outcome) {
        case ConfigParser::Outcome::ok:
            break;
        case ConfigParser::Outcome::empty:
            return fail(tvcore::EMPTY_CONFIGURATION, parsed.error);
        case ConfigParser::Outcome::invalidJson:
            return fail(tvcore::ERROR_PARSING_CONFIG, parsed.error);
        case ConfigParser::Outcome::noOutbounds:
            return fail(tvcore::ERROR_BUILDING_CONFIG, parsed.error);
    }

    ProxyEngine* engine =
        TestHooks::scriptedEngine() ? static_cast<ProxyEngine*>(scripted_.get()) : main_.get();
    std::vector<Proxy> proxies;
    ProxyEngine::Plan plan;
    const auto outbounds = ConfigParser::proxyConfigsOf(parsed.config);
    std::string refused;
    for (auto& outbound : ConfigParser::proxiesOf(parsed.config)) {
        Proxy proxy;
        proxy.config = outbounds[proxies.size()];
        proxy.config["tag"] = outbound.tag;
        proxy.unsupported = engine->unsupportedReason(proxy.config);
        if (!proxy.unsupported.empty()) {
            refused += (refused.empty() ? "" : "; ") + outbound.tag + ": " + proxy.unsupported;
        }
        proxy.outbound = std::move(outbound);
        plan.outbounds.push_back(proxy.config);
        proxies.push_back(std::move(proxy));
    }
    if (std::all_of(proxies.begin(), proxies.end(),
                    [](const Proxy& proxy) { return !proxy.unsupported.empty(); })) {
        return fail(tvcore::ERROR_BUILDING_CONFIG,
                    "no outbound this core can carry (" + refused + ")");
    }
    const auto option = [&](const char* key) -> const nlohmann::ordered_json* {
        return options_.is_object() && options_.contains(key) ? &options_[key] : nullptr;
    };
    plan.mixedPort = 12334;
    if (const auto* port = option("mixed-port"); port != nullptr && port->is_number()) {
        plan.mixedPort = port->get<int>();
    }
    if (const auto hooked = TestHooks::mixedPort()) {
        plan.mixedPort = *hooked;
    }
    if (const auto* lan = option("allow-connection-from-lan");
        lan != nullptr && lan->is_boolean()) {
        plan.listenHost = lan->get<bool>() ? "0.0.0.0" : "127.0.0.1";
    }
    plan.logLevel = engineLogLevel(options_);
    plan.redirect = RedirectPolicy::fromDocument(options_);
    std::string dnsError;
    plan.dnsUpstream = remoteDnsOf(options_, &dnsError);
    if (!plan.dnsUpstream) {
        logLocked(tvcore::WARNING, "remote DNS address: " + dnsError);
    }
    testUrl_ = "http://captive.apple.com/hotspot-detect.html";
    if (const auto* url = option("connection-test-url");
        url != nullptr && url->is_string() && !url->get<std::string>().empty()) {
        testUrl_ = url->get<std::string>();
    }
    testInterval_ = std::chrono::seconds(600);
    if (const auto* interval = option("url-test-interval");
        interval != nullptr && interval->is_number() && interval->get<double>() >= 1) {
        testInterval_ = std::chrono::seconds(static_cast<std::int64_t>(interval->get<double>()));
    }

    logLocked(tvcore::INFO,
              "starting " +
                  (request.configname().empty() ? std::string("core") : request.configname()) +
                  " with " + fs::path(request.configpath()).filename().string());
    if (!refused.empty()) {
        logLocked(tvcore::WARNING, "outbounds this core cannot carry: " + refused);
    }
    setStateLocked(tvcore::STARTING, tvcore::EMPTY, "");
    lock.unlock();
    const auto error = engine->start(plan);
    lock.lock();
    if (!error.empty()) {
        return fail(tvcore::START_SERVICE, error);
    }
    engine_ = engine;
    ++generation_;
    engineRestartedAt_.reset();
    proxies_ = std::move(proxies);
    const auto now = secondsNow();
    for (auto& proxy : proxies_) {
        if (!proxy.unsupported.empty()) {
            proxy.delay = ProxyEngine::failedDelay;
            proxy.testedAt = now;
        }
    }
    selected_ = kAutoGroup;
    routeLocked();
    followSystemProxyLocked(true);
    setStateLocked(tvcore::STARTED, tvcore::EMPTY, "");
    logLocked(tvcore::INFO, "core started with " + std::to_string(proxies_.size()) + " outbounds" +
                                (plan.mixedPort > 0 && engine == main_.get()
                                     ? ", local proxy on " + plan.listenHost + ":" +
                                           std::to_string(plan.mixedPort)
                                     : std::string()));
    requestTestsLocked("", false);
    publishGroupsLocked();
    return infoLocked();
}

tvcore::CoreInfoResponse CoreEngine::stop() {
    std::lock_guard life(lifecycle_);
    {
        std::lock_guard lock(mutex_);
        if (state_ == tvcore::STOPPED) {
            return info(tvcore::STOPPED, tvcore::ALREADY_STOPPED, "core is already stopped");
        }
    }
    stopRunning();
    std::lock_guard lock(mutex_);
    return infoLocked();
}

void CoreEngine::forgetRunLocked() {
    engine_ = nullptr;
    proxies_.clear();
    selected_.clear();
    nextTests_.reset();
    testTags_.clear();
}

void CoreEngine::endRun() {
    ProxyEngine* engine = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Its port goes: the desktop must not point at it.
        followSystemProxyLocked(false);
        engine = engine_;
        ++generation_;
    }
    if (engine != nullptr) {
        engine->stop();
    }
    std::lock_guard lock(mutex_);
    forgetRunLocked();
}

void CoreEngine::stopRunning() {
    {
        std::lock_guard lock(mutex_);
        setStateLocked(tvcore::STOPPING, tvcore::EMPTY, "");
    }
    endRun();
    std::lock_guard lock(mutex_);
    setStateLocked(tvcore::STOPPED, tvcore::EMPTY, "");
    publishGroupsLocked();
    logLocked(tvcore::INFO, "core stopped");
}

void CoreEngine::engineExited(std::uint64_t generation, const std::string& words) {
    std::lock_guard life(lifecycle_);
    ProxyEngine* engine = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || state_ != tvcore::STARTED) {
            return;  // a run that has already been stopped
        }
        // A round under way measures a dead engine: its results are dropped.
        ++engineExits_;
        const auto now = clock_();
        if (!engineRestartedAt_ || now - *engineRestartedAt_ >= restartSpacing) {
            engineRestartedAt_ = now;
            engine = engine_;
            // The mixed port stays open and the desktop keeps pointing at
            // it: nothing goes out directly while the engine comes back.
            logLocked(tvcore::ERROR, "engine stopped: " + words + "; starting it again");
        }
    }
    std::string failure = words;
    if (engine != nullptr) {
        const auto error = engine->restart();
        std::lock_guard lock(mutex_);
        if (error.empty()) {
            logLocked(tvcore::WARNING, "engine started again");
            requestTestsLocked("", true);
            return;
        }
        failure += "; starting it again failed: " + error;
    } else {
        std::lock_guard lock(mutex_);
        logLocked(tvcore::ERROR, "engine stopped again within " +
                                     std::to_string(restartSpacing.count()) +
                                     " s of being started again");
    }
    endRun();
    std::lock_guard lock(mutex_);
    logLocked(tvcore::ERROR, "core stopped: " + failure);
    setStateLocked(tvcore::STOPPED, tvcore::START_SERVICE, failure);
    publishGroupsLocked();
}

tvcore::CoreInfoResponse CoreEngine::changeSettings(const std::string& optionsJson) {
    auto parsed = CoreJson::parseOrdered(optionsJson);
    nlohmann::ordered_json options = std::move(parsed.value);
    std::string error = parsed.ok() ? std::string() : "options are " + parsed.error;
    if (error.empty() && !options.is_object()) {
        error = "options are not a JSON object";
    }
    std::lock_guard lock(mutex_);
    if (!error.empty()) {
        logLocked(tvcore::ERROR, "invalid options: " + error);
        return info(state_, tvcore::ERROR_PARSING_CONFIG, "invalid options: " + error);
    }
    options_ = std::move(options);
    logLocked(tvcore::DEBUG, "options updated");
    if (engine_ != nullptr && state_ == tvcore::STARTED) {
        std::string dnsError;
        const auto dns = remoteDnsOf(options_, &dnsError);
        if (!dns) {
            logLocked(tvcore::WARNING, "remote DNS address: " + dnsError);
        }
        engine_->redirect(RedirectPolicy::fromDocument(options_), dns);
    }
    return info(state_, tvcore::EMPTY, "");
}

tvcore::ParseResponse CoreEngine::parse(const tvcore::ParseRequest& request) {
    if (!request.temppath().empty()) {
        // Check a new profile: parse the work file into the profile file.
        auto source = readFile(request.temppath());
        if (!source.content) {
            log(tvcore::WARNING, "parse failed: " + source.error);
            return parseFailure(source.error);
        }
        if (request.configpath().empty()) {
            return parseFailure("config path is empty");
        }
        const auto parsed = ConfigParser::parseProfile(*source.content);
        source.content.reset();  // the body may be megabytes; the write needs only the result
        if (parsed.outcome != ConfigParser::Outcome::ok) {
            log(tvcore::WARNING, "parse failed: " + parsed.error);
            return parseFailure(parsed.error);
        }
        if (const auto error =
                ConfigurationFile::writeAtomically(request.configpath(), parsed.config);
            !error.empty()) {
            log(tvcore::ERROR, error);
            return parseFailure(error);
        }
        log(tvcore::INFO, "parsed profile " + fs::path(request.configpath()).filename().string() +
                              ": " + std::to_string(ConfigParser::proxiesOf(parsed.config).size()) +
                              " outbounds");
        tvcore::ParseResponse out;
        out.set_responsecode(tvcommon::OK);
        return out;
    }
    // Build the full configuration of a stored profile.
    std::string content = request.content();
    if (content.empty()) {
        const auto source = readFile(request.configpath());
        if (!source.content) {
            log(tvcore::WARNING, "parse failed: " + source.error);
            return parseFailure(source.error);
        }
        content = *source.content;
    }
    const auto parsed = ConfigParser::parseProfile(content);
    if (parsed.outcome != ConfigParser::Outcome::ok) {
        log(tvcore::WARNING, "parse failed: " + parsed.error);
        return parseFailure(parsed.error);
    }
    nlohmann::ordered_json options;
    {
        std::lock_guard lock(mutex_);
        options = options_;
    }
    tvcore::ParseResponse out;
    out.set_responsecode(tvcommon::OK);
    out.set_content(ConfigParser::fullConfiguration(parsed.config, options).dump(2));
    return out;
}

tvcore::WarpGenerationResponse CoreEngine::generateWarp(
    const tvcore::GenerateWarpConfigRequest& request) {
    auto generated = WarpGenerator::generate(request);
    log(tvcore::INFO, "generated WARP credentials");
    return generated;
}

tvcommon::Response CoreEngine::selectOutbound(const std::string& groupTag,
                                              const std::string& outboundTag) {
    std::lock_guard lock(mutex_);
    if (state_ != tvcore::STARTED) {
        return response(tvcommon::FAILED, "core is not started");
    }
    if (groupTag == kAutoGroup) {
        return response(tvcommon::FAILED, "outbound group is not selectable: " + groupTag);
    }
    if (groupTag != kMainGroup) {
        return response(tvcommon::FAILED, "outbound group not found: " + groupTag);
    }
    const auto chosen = std::find_if(proxies_.begin(), proxies_.end(), [&](const Proxy& proxy) {
        return proxy.outbound.tag == outboundTag;
    });
    if (outboundTag != kAutoGroup && chosen == proxies_.end()) {
        logLocked(tvcore::WARNING, "outbound not found: " + outboundTag);
        return response(tvcommon::FAILED, "outbound not found: " + outboundTag);
    }
    if (chosen != proxies_.end() && !chosen->unsupported.empty()) {
        logLocked(tvcore::WARNING, "outbound refused: " + outboundTag + ": " + chosen->unsupported);
        return response(tvcommon::FAILED,
                        outboundTag + " cannot be used with this core: " + chosen->unsupported);
    }
    selected_ = outboundTag;
    routeLocked();
    publishGroupsLocked();
    logLocked(tvcore::INFO, "outbound selected: " + groupTag + " -> " + outboundTag);
    return response(tvcommon::OK);
}

tvcommon::Response CoreEngine::urlTest(const std::string& tag) {
    std::lock_guard lock(mutex_);
    if (state_ != tvcore::STARTED) {
        return response(tvcommon::FAILED, "core is not started");
    }
    const bool wholeGroup = tag.empty() || tag == kMainGroup || tag == kAutoGroup;
    const bool known =
        wholeGroup || std::any_of(proxies_.begin(), proxies_.end(),
                                  [&](const Proxy& proxy) { return proxy.outbound.tag == tag; });
    if (!known) {
        return response(tvcommon::FAILED, "outbound group not found: " + tag);
    }
    requestTestsLocked(wholeGroup ? std::string() : tag, true);
    logLocked(tvcore::INFO, "url test requested for " + (tag.empty() ? kMainGroup : tag));
    return response(tvcommon::OK);
}

// ---- latency tests and the worker ----------------------------------------

void CoreEngine::requestTestsLocked(const std::string& tag, bool publish) {
    if (engine_ == scripted_.get()) {
        // Scripted delays are known at once: tests see them with the answer.
        std::vector<std::pair<std::size_t, std::int32_t>> results;
        for (std::size_t i = 0; i < proxies_.size(); ++i) {
            if ((tag.empty() || proxies_[i].outbound.tag == tag) &&
                proxies_[i].unsupported.empty()) {
                results.emplace_back(i, engine_->measure(i, testUrl_, testLimit));
            }
        }
        applyTestsLocked(results, publish);
        return;
    }
    testTags_.insert(tag);
    nextTests_ = std::chrono::steady_clock::now();
    testerWake_.notify_all();
}

void CoreEngine::applyTestsLocked(const std::vector<std::pair<std::size_t, std::int32_t>>& results,
                                  bool publish) {
    const auto now = secondsNow();
    for (const auto& [index, delay] : results) {
        if (index < proxies_.size()) {
            proxies_[index].delay = delay;
            proxies_[index].testedAt = now;
            // At the information level: a run's log tells when a server
            // stopped answering, not only that the delays changed.
            logLocked(tvcore::INFO,
                      "url test " + proxies_[index].outbound.tag + ": " +
                          (delay >= ProxyEngine::failedDelay ? std::string("failed")
                                                             : std::to_string(delay) + "ms"));
        }
    }
    routeLocked();
    if (publish) {
        publishGroupsLocked();
    }
}

void CoreEngine::routeLocked() {
    if (engine_ == nullptr || proxies_.empty()) {
        return;
    }
    const Proxy* target = nullptr;
    if (selected_ == kAutoGroup) {
        target = bestLocked();
    } else {
        for (const auto& proxy : proxies_) {
            if (proxy.outbound.tag == selected_) {
                target = &proxy;
            }
        }
    }
    if (target != nullptr) {
        engine_->route(static_cast<std::size_t>(target - proxies_.data()));
    }
}

void CoreEngine::work() {
    std::unique_lock lock(mutex_);
    while (!quitting_) {
        if (!tasks_.empty()) {
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        workerWake_.wait(lock);
    }
}

// Rounds run apart from the worker's tasks: the first one starts while the
// worker still sets the desktop's proxy.
void CoreEngine::test() {
    std::unique_lock lock(mutex_);
    while (!quitting_) {
        if (state_ == tvcore::STARTED && engine_ != nullptr && nextTests_ &&
            std::chrono::steady_clock::now() >= *nextTests_) {
            runTests(lock);
            continue;
        }
        if (state_ == tvcore::STARTED && nextTests_) {
            testerWake_.wait_until(lock, *nextTests_);
        } else {
            testerWake_.wait(lock);
        }
    }
}

namespace {

// Runs `job(n)` for n in [0, count) on at most `width` threads of its own;
// `progress` runs on the calling thread, with the mutex `lock` holds held,
// every `spacing` and once at the end, and ends the work early by returning
// false (jobs already running still finish). Returns once every thread has
// ended.
void runBounded(std::size_t count, std::size_t width, const std::function<void(std::size_t)>& job,
                std::unique_lock<std::mutex>& lock, std::chrono::milliseconds spacing,
                const std::function<bool()>& progress) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> cancelled{false};
    std::mutex doneMutex;
    std::condition_variable doneWake;
    std::size_t done = 0;
    std::vector<std::thread> threads;
    const std::size_t threadCount = std::min(width, count);
    threads.reserve(threadCount);
    for (std::size_t t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            for (std::size_t n = next++; n < count && !cancelled; n = next++) {
                job(n);
                std::lock_guard counted(doneMutex);
                ++done;
                doneWake.notify_all();
            }
        });
    }
    lock.unlock();
    for (;;) {
        bool finished = false;
        {
            std::unique_lock counted(doneMutex);
            doneWake.wait_for(counted, spacing, [&] { return done == count; });
            finished = done == count;
        }
        lock.lock();
        const bool goOn = progress();
        lock.unlock();
        if (finished || !goOn) {
            cancelled = true;
            break;
        }
    }
    for (auto& thread : threads) {
        thread.join();
    }
    lock.lock();
}

}  // namespace

void CoreEngine::runTests(std::unique_lock<std::mutex>& lock) {
    const auto generation = generation_;
    const auto exits = engineExits_;
    const std::set<std::string> tags = std::move(testTags_);
    testTags_.clear();
    const bool every = tags.empty() || tags.count("") != 0;
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        if (proxies_[i].unsupported.empty() &&
            (every || tags.count(proxies_[i].outbound.tag) != 0)) {
            chosen.push_back(i);
        }
    }
    nextTests_ = std::chrono::steady_clock::now() + testInterval_;
    ProxyEngine* engine = engine_;
    const std::string url = testUrl_;
    const auto began = std::chrono::steady_clock::now();

    // A fixed number at once, each within the limit; what came in is
    // applied and published every `publishSpacing`, so the groups fill in
    // as the round goes without one update per result.
    std::mutex arrivedMutex;
    std::vector<std::pair<std::size_t, std::int32_t>> arrived;
    const auto probe = [&](std::size_t n) {
        const auto delay = engine->measure(chosen[n], url, testLimit);
        std::lock_guard guard(arrivedMutex);
        arrived.emplace_back(chosen[n], delay);
    };
    std::size_t applied = 0;
    const auto apply = [&] {
        if (generation != generation_ || exits != engineExits_ || quitting_) {
            return false;  // stopped, restarted or the engine died meanwhile
        }
        std::vector<std::pair<std::size_t, std::int32_t>> batch;
        {
            std::lock_guard guard(arrivedMutex);
            batch.swap(arrived);
        }
        if (!batch.empty()) {
            applied += batch.size();
            applyTestsLocked(batch, true);
        }
        return true;
    };
    runBounded(chosen.size(), probesAtOnce, probe, lock, publishSpacing, apply);
    if (!apply()) {
        return;
    }
    logLocked(tvcore::DEBUG,
              "url test round: " + std::to_string(applied) + " outbounds in " +
                  std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - began)
                                     .count()) +
                  " ms");
    lookUpAddresses(lock, generation);
}

void CoreEngine::lookUpAddresses(std::unique_lock<std::mutex>& lock, std::uint64_t generation) {
    const char* lookup = std::getenv(ipLookupVariable);
    if (lookup == nullptr || *lookup == '\0') {
        return;
    }
    const std::string url = lookup;
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        if (!proxies_[i].ip && proxies_[i].delay > 0 &&
            proxies_[i].delay < ProxyEngine::failedDelay) {
            chosen.push_back(i);
        }
    }
    if (chosen.empty()) {
        return;
    }
    ProxyEngine* engine = engine_;
    std::vector<std::optional<tvcore::IpInfo>> found(chosen.size());
    const auto fetch = [&](std::size_t n) {
        if (const auto body = engine->fetch(chosen[n], url, testLimit)) {
            found[n] = ipInfoOf(*body);
        }
    };
    runBounded(chosen.size(), probesAtOnce, fetch, lock, publishSpacing,
               [&] { return generation == generation_ && !quitting_; });
    if (generation != generation_ || quitting_) {
        return;
    }
    bool changed = false;
    for (std::size_t n = 0; n < chosen.size(); ++n) {
        if (found[n] && chosen[n] < proxies_.size()) {
            proxies_[chosen[n]].ip = found[n];
            changed = true;
        }
    }
    if (changed) {
        publishGroupsLocked();
    }
}

// ---- streams -------------------------------------------------------------

std::shared_ptr<Feed<tvcore::CoreInfoResponse>> CoreEngine::watchStatus() {
    auto feed = std::make_shared<Feed<tvcore::CoreInfoResponse>>();
    std::lock_guard lock(mutex_);
    if (closed_) {
        feed->close();
        return feed;
    }
    feed->push(infoLocked());
    statusFeeds_.push_back(feed);
    return feed;
}

std::shared_ptr<Feed<tvcore::LogMessage>> CoreEngine::watchLogs(tvcore::LogLevel minimum) {
    auto feed = std::make_shared<Feed<tvcore::LogMessage>>();
    std::lock_guard lock(mutex_);
    if (closed_) {
        feed->close();
        return feed;
    }
    logFeeds_.push_back(LogWatch{feed, minimum});
    return feed;
}

std::shared_ptr<Feed<tvcore::OutboundGroupList>> CoreEngine::watchGroups(bool mainOnly) {
    auto feed = std::make_shared<Feed<tvcore::OutboundGroupList>>();
    std::lock_guard lock(mutex_);
    if (closed_) {
        feed->close();
        return feed;
    }
    feed->push(groupsLocked(mainOnly));
    groupFeeds_.push_back(GroupWatch{feed, mainOnly});
    return feed;
}

void CoreEngine::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto& weak : statusFeeds_) {
        if (auto feed = weak.lock()) {
            feed->close();
        }
    }
    for (auto& watch : logFeeds_) {
        if (auto feed = watch.feed.lock()) {
            feed->close();
        }
    }
    for (auto& watch : groupFeeds_) {
        if (auto feed = watch.feed.lock()) {
            feed->close();
        }
    }
    statusFeeds_.clear();
    logFeeds_.clear();
    groupFeeds_.clear();
}

void CoreEngine::log(tvcore::LogLevel level, const std::string& message) {
    std::lock_guard lock(mutex_);
    logLocked(level, message);
}

// ---- internals -----------------------------------------------------------

tvcore::CoreInfoResponse CoreEngine::infoLocked() const {
    return info(state_, lastType_, lastMessage_);
}

void CoreEngine::setStateLocked(tvcore::CoreStates state, tvcore::MessageType type,
                                const std::string& message) {
    state_ = state;
    lastType_ = type;
    lastMessage_ = message;
    statusFeeds_.erase(std::remove_if(statusFeeds_.begin(), statusFeeds_.end(),
                                      [](const auto& weak) { return weak.expired(); }),
                       statusFeeds_.end());
    const auto record = infoLocked();
    for (auto& weak : statusFeeds_) {
        if (auto feed = weak.lock()) {
            feed->push(record);
        }
    }
    logLocked(tvcore::DEBUG, "core state " + tvcore::CoreStates_Name(state));
}

void CoreEngine::logLocked(tvcore::LogLevel level, const std::string& message) {
    tvcore::LogMessage record;
    record.set_level(level);
    record.set_type(tvcore::CORE);
    record.set_message(message);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
    record.mutable_time()->set_seconds(seconds.count());
    record.mutable_time()->set_nanos(static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds).count()));
    prune(logFeeds_);
    for (auto& watch : logFeeds_) {
        if (level >= watch.minimum) {
            if (auto feed = watch.feed.lock()) {
                feed->push(record);
            }
        }
    }
    if (level >= tvcore::INFO || debug_) {
        boxLog_.append(record);
    }
}

void CoreEngine::followSystemProxyLocked(bool started) {
    const auto log = [this](tvcore::LogLevel level, const std::string& message) {
        logLocked(level, message);
    };
    const auto wanted = options_.find("set-system-proxy");
    if (!started || wanted == options_.end() || !wanted->is_boolean() || !wanted->get<bool>()) {
        systemProxy_.release(log);
        return;
    }
    const auto option = options_.find("mixed-port");
    int port = option != options_.end() && option->is_number_integer() ? option->get<int>() : 12334;
    if (const auto hooked = TestHooks::mixedPort()) {
        port = *hooked;
    }
    // Setting the desktop's proxy takes a good part of a second (one
    // `gsettings` call a key): the worker does it after the start has been
    // answered, unless a stop or restart came first.
    tasks_.push_back(
        [this, generation = generation_, port] { engageSystemProxy(generation, port); });
    workerWake_.notify_all();
}

void CoreEngine::engageSystemProxy(std::uint64_t generation, int port) {
    // Held throughout: a stop waits for the setting to be made, then puts it
    // back.
    std::lock_guard life(lifecycle_);
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || state_ != tvcore::STARTED) {
            return;  // that run has already ended
        }
    }
    // Logged once the setting's own lock is free: a set-up holds the core's
    // lock while it waits for that one.
    std::vector<std::pair<tvcore::LogLevel, std::string>> notes;
    systemProxy_.engage(port, [&](tvcore::LogLevel level, const std::string& message) {
        notes.emplace_back(level, message);
    });
    std::lock_guard lock(mutex_);
    for (const auto& [level, message] : notes) {
        logLocked(level, message);
    }
}

void CoreEngine::publishGroupsLocked() {
    prune(groupFeeds_);
    const auto main = groupsLocked(true);
    const auto all = groupsLocked(false);
    for (auto& watch : groupFeeds_) {
        if (auto feed = watch.feed.lock()) {
            feed->push(watch.mainOnly ? main : all);
        }
    }
}

// The usable outbound with the lowest measured delay; before any test
// passed, the first usable one.
const CoreEngine::Proxy* CoreEngine::bestLocked() const {
    const Proxy* best = nullptr;
    const Proxy* first = nullptr;
    for (const auto& proxy : proxies_) {
        if (!proxy.unsupported.empty()) {
            continue;
        }
        if (first == nullptr) {
            first = &proxy;
        }
        if (proxy.delay > 0 && proxy.delay < ProxyEngine::failedDelay &&
            (best == nullptr || proxy.delay < best->delay)) {
            best = &proxy;
        }
    }
    if (best != nullptr) {
        return best;
    }
    return first != nullptr ? first : (proxies_.empty() ? nullptr : &proxies_.front());
}

tvcore::OutboundInfo CoreEngine::infoOf(const Proxy& proxy, std::size_t index) const {
    const auto& outbound = proxy.outbound;
    tvcore::OutboundInfo item;
    item.set_tag(outbound.tag);
    item.set_type(outbound.type);
    item.set_tagdisplay(outbound.tag);
    item.set_host(outbound.server);
    item.set_port(outbound.port);
    item.set_urltestdelay(proxy.delay);
    if (proxy.testedAt > 0) {
        item.mutable_urltesttime()->set_seconds(proxy.testedAt);
    }
    item.set_issecure(isSecureType(outbound.type));
    item.set_isvisible(true);
    item.set_isselected(outbound.tag == selected_);
    // The exit address only where a lookup found it: unknown otherwise.
    if (proxy.ip) {
        *item.mutable_ipinfo() = *proxy.ip;
    }
    if (engine_ != nullptr) {
        const auto traffic = engine_->traffic(index);
        item.set_upload(traffic.upload);
        item.set_download(traffic.download);
    }
    return item;
}

tvcore::OutboundGroupList CoreEngine::groupsLocked(bool mainOnly) const {
    tvcore::OutboundGroupList list;
    if (state_ != tvcore::STARTED || proxies_.empty()) {
        return list;
    }
    const Proxy* best = bestLocked();

    // The "auto" entry of the main group stands for its best outbound.
    tvcore::OutboundInfo autoItem = infoOf(*best, static_cast<std::size_t>(best - proxies_.data()));
    autoItem.set_tag(kAutoGroup);
    autoItem.set_tagdisplay(kAutoGroup);
    autoItem.set_type("urltest");
    autoItem.set_isgroup(true);
    autoItem.set_groupselectedtag(best->outbound.tag);
    autoItem.set_groupselectedtagdisplay(best->outbound.tag);
    autoItem.set_isselected(selected_ == kAutoGroup);

    auto* main = list.add_items();
    main->set_tag(kMainGroup);
    main->set_type("selector");
    main->set_selected(selected_);
    main->set_selectable(true);
    main->set_is_expand(true);
    *main->add_items() = autoItem;
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        *main->add_items() = infoOf(proxies_[i], i);
    }
    if (mainOnly) {
        auto* items = main->mutable_items();
        const auto chosen = std::find_if(items->begin(), items->end(),
                                         [&](const auto& item) { return item.tag() == selected_; });
        if (chosen != items->end()) {
            std::rotate(items->begin(), chosen, chosen + 1);
        }
        return list;
    }

    auto* group = list.add_items();
    group->set_tag(kAutoGroup);
    group->set_type("urltest");
    group->set_selected(best->outbound.tag);
    group->set_selectable(false);
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        auto item = infoOf(proxies_[i], i);
        item.set_isselected(proxies_[i].outbound.tag == best->outbound.tag);
        *group->add_items() = std::move(item);
    }
    return list;
}

}  // namespace velqor::proxycore
