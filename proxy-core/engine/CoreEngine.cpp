/*
 * Runs a configuration's outbounds on a proxy engine and keeps the run's state for many callers at
 * once. A start reads the configuration, asks the engine which outbounds it can carry, builds a
 * plan from the options, starts the engine and then records the run; a stop undoes this in
 * reverse. Two locks share the work: lifecycle_ lets one start, stop or recovery proceed at a
 * time, mutex_ guards the fields, and lifecycle_ is taken first wherever both are needed. Engine
 * starts, restarts and stops happen with mutex_ free. Work that must not block a caller is queued
 * for the worker, stamped with generation_ so that a task from an earlier run does nothing.
 */
#include "engine/CoreEngine.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "common/ConfigurationFile.h"
#include "engine/EngineLine.h"
#include "engine/StartPlan.h"
#include "systemproxy/DesktopProxySettingFactory.h"
#include "testing/TestHooks.h"

namespace velqor::proxycore {

namespace {

// The level of an engine line, from its record's prefix only: the rest of
// a line may quote a client.
tvcore::LogLevel levelOfEngineLine(const std::string& line) {
    // Has no default label, so a compiler that warns about unhandled enumerators points here when
    // a level is added; info leaves the switch and falls to the return below.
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

tvcore::CoreInfoResponse info(tvcore::CoreStates state, tvcore::MessageType type,
                              const std::string& message) {
    tvcore::CoreInfoResponse response;
    response.set_corestate(state);
    response.set_messagetype(type);
    response.set_message(message);
    return response;
}

}  // namespace

CoreEngine::CoreEngine(CoreDirectories directories, bool debug)
    : CoreEngine(std::move(directories), debug, Parts{}) {}

// Builds in a fixed order: the engine is chosen, directories are configured, handlers are
// attached, and the threads start last because they use all of these. With an engine given in
// `parts`, v2ray_ stays null and enginePid() gives 0.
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
            // Records which run was current when the exit was reported; engineExited compares it
            // later, since a stop or a new start may come before the worker reaches this task.
            const auto generation = generation_;
            tasks_.push_back([this, generation, words] { engineExited(generation, words); });
            workerWake_.notify_all();
        });
    worker_ = std::thread([this] { work(); });
    tester_ = std::thread([this] { test(); });
}

// Joins both threads before stopping the engine, so no queued recovery can start it again
// afterwards. mutex_ must be free during the joins because work() needs it to see quitting_; tasks
// still in the queue are dropped.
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
    // Must come before the move below, which empties `directories`; later lines read directories_
    // instead.
    boxLog_.setWorkingDir(directories.workingDir);
    directories_ = std::move(directories);
    debug_ = debug;
    systemProxy_.setWorkingDir(directories_.workingDir);
    // The callback uses logLocked because mutex_ is already held here and is not recursive.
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

// Stops a running core before the new configuration is even read, so a restart with an unreadable
// or invalid one leaves the core STOPPED rather than on its old run. When nothing runs, this is a
// plain start.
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

// Checks everything that can fail without the engine first, so that STARTING is announced only
// once there is a plan to run. mutex_ is given up just for the engine's own start; lifecycle_,
// held by the caller, keeps other starts and stops out meanwhile.
tvcore::CoreInfoResponse CoreEngine::startRunning(const tvcore::StartRequest& request) {
    std::unique_lock lock(mutex_);
    if (state_ == tvcore::STARTED || state_ == tvcore::STARTING) {
        logLocked(tvcore::WARNING, "start requested while the core is running");
        // Answers with info() and leaves the state alone, so a surplus start does not disturb the
        // current run or its last message.
        return info(state_, tvcore::ALREADY_STARTED, "core is already started");
    }
    if (const auto failure = TestHooks::startFailure()) {
        return failStartLocked(failure->type, failure->message);
    }
    auto configuration = readConfigurationLocked(request.configpath());
    if (!configuration) {
        return configuration.error();
    }
    ProxyEngine* engine =
        TestHooks::scriptedEngine() ? static_cast<ProxyEngine*>(scripted_.get()) : main_.get();
    std::string refused;
    auto proxies = proxiesOf(*configuration, *engine, &refused);
    // One usable outbound is enough: with "a" usable and "b" refused the start goes on and "b" is
    // only logged. An empty list fails too, since all_of is true for no elements.
    if (std::all_of(proxies.begin(), proxies.end(),
                    [](const Proxy& proxy) { return !proxy.unsupported.empty(); })) {
        return failStartLocked(tvcore::ERROR_BUILDING_CONFIG,
                               "no outbound this core can carry (" + refused + ")");
    }
    const auto plan = planLocked(proxies);

    logLocked(tvcore::INFO,
              "starting " +
                  (request.configname().empty() ? std::string("core") : request.configname()) +
                  " with " + std::filesystem::path(request.configpath()).filename().string());
    if (!refused.empty()) {
        logLocked(tvcore::WARNING, "outbounds this core cannot carry: " + refused);
    }
    setStateLocked(tvcore::STARTING, tvcore::EMPTY, "");
    // The engine's exit handler locks mutex_, and other requests need it as well, so it must not
    // be held while the engine starts.
    lock.unlock();
    const auto error = engine->start(plan);
    lock.lock();
    if (!error.empty()) {
        return failStartLocked(tvcore::START_SERVICE, error);
    }
    return beginRunLocked(engine, std::move(proxies), plan);
}

// Serves every failing step of a start, whether or not STARTING was already announced. It does not
// clear engine_ or proxies_, because those are set only in beginRunLocked, after the last step
// that can fail.
tvcore::CoreInfoResponse CoreEngine::failStartLocked(tvcore::MessageType type,
                                                     const std::string& message) {
    logLocked(tvcore::ERROR, "start failed: " + tvcore::MessageType_Name(type) + " " + message);
    setStateLocked(tvcore::STOPPED, type, message);
    return infoLocked();
}

// On failure the state has already been set to STOPPED and the reason logged, so the caller just
// returns the error as its answer and must not report it again.
tl::expected<nlohmann::ordered_json, tvcore::CoreInfoResponse> CoreEngine::readConfigurationLocked(
    const std::string& path) {
    const auto file = ConfigurationFile::read(path);
    if (!file.content) {
        return tl::unexpected(failStartLocked(tvcore::ERROR_READING_CONFIG, file.error));
    }
    auto parsed = ConfigParser::parseConfiguration(*file.content);
    switch (parsed.outcome) {
        case ConfigParser::Outcome::ok:
            break;
        case ConfigParser::Outcome::empty:
            return tl::unexpected(failStartLocked(tvcore::EMPTY_CONFIGURATION, parsed.error));
        case ConfigParser::Outcome::invalidJson:
            return tl::unexpected(failStartLocked(tvcore::ERROR_PARSING_CONFIG, parsed.error));
        case ConfigParser::Outcome::noOutbounds:
            return tl::unexpected(failStartLocked(tvcore::ERROR_BUILDING_CONFIG, parsed.error));
    }
    // The move is needed to avoid copying the whole document: returning a member of a local is not
    // an implicit move.
    return std::move(parsed.config);
}

// Joins two parallel lists by position, relying on ConfigParser giving both in the same order.
// Refused outbounds stay in the result with their reason, and `refused` grows to a text such as
// "a: reason; b: reason".
std::vector<CoreEngine::Proxy> CoreEngine::proxiesOf(const nlohmann::ordered_json& configuration,
                                                     const ProxyEngine& engine,
                                                     std::string* refused) {
    std::vector<Proxy> proxies;
    const auto outbounds = ConfigParser::proxyConfigsOf(configuration);
    for (auto& outbound : ConfigParser::proxiesOf(configuration)) {
        Proxy proxy;
        // proxies.size() is the index of the current outbound, as one entry is added per pass: 0
        // for the first, 1 for the second.
        proxy.config = outbounds[proxies.size()];
        // The raw object may carry a repeated or missing tag; writing the unique one back makes
        // the engine and the groups use the same name.
        proxy.config["tag"] = outbound.tag;
        proxy.unsupported = engine.unsupportedReason(proxy.config);
        if (!proxy.unsupported.empty()) {
            *refused += (refused->empty() ? "" : "; ") + outbound.tag + ": " + proxy.unsupported;
        }
        proxy.outbound = std::move(outbound);
        proxies.push_back(std::move(proxy));
    }
    return proxies;
}

// Turns options into a plan, with a test hook's port taking precedence over the one from the
// options. An unusable remote DNS address does not fail the start; it leaves dnsUpstream empty and
// is logged.
ProxyEngine::Plan CoreEngine::planLocked(const std::vector<Proxy>& proxies) {
    auto start = StartPlan::fromOptions(options_);
    ProxyEngine::Plan plan = std::move(start.engine);
    // Refused outbounds go in too, so an outbound has the same position in the plan as in
    // proxies_.
    for (const auto& proxy : proxies) {
        plan.outbounds.push_back(proxy.config);
    }
    if (const auto hooked = TestHooks::mixedPort()) {
        plan.mixedPort = *hooked;
    }
    if (!plan.dnsUpstream) {
        logLocked(tvcore::WARNING, "remote DNS address: " + start.dnsError);
    }
    testUrl_ = std::move(start.testUrl);
    testInterval_ = start.testInterval;
    return plan;
}

// The order matters: the new generation must exist before the desktop proxy task captures it, and
// proxies_ and selected_ are filled before the route is set and the groups are published. Each run
// begins on "auto", whatever was selected before.
tvcore::CoreInfoResponse CoreEngine::beginRunLocked(ProxyEngine* engine, std::vector<Proxy> proxies,
                                                    const ProxyEngine::Plan& plan) {
    engine_ = engine;
    ++generation_;
    engineRestartedAt_.reset();
    proxies_ = std::move(proxies);
    const auto now = secondsNow();
    for (auto& proxy : proxies_) {
        // Marks refused outbounds as failed from the outset, so they do not look merely untested.
        if (!proxy.unsupported.empty()) {
            proxy.delay = ProxyEngine::failedDelay;
            proxy.testedAt = now;
        }
    }
    selected_ = autoGroup;
    routeLocked();
    // Queued while the state is still STARTING, which is harmless: the worker cannot check the
    // state until the locks are released, and by then it is STARTED.
    followSystemProxyLocked(true);
    setStateLocked(tvcore::STARTED, tvcore::EMPTY, "");
    logLocked(tvcore::INFO, "core started with " + std::to_string(proxies_.size()) + " outbounds" +
                                (plan.mixedPort > 0 && engine == main_.get()
                                     ? ", local proxy on " + plan.listenHost + ":" +
                                           std::to_string(plan.mixedPort)
                                     : std::string()));
    // Passes false because the groups are published on the next line anyway.
    requestTestsLocked("", false);
    publishGroupsLocked();
    return infoLocked();
}

// Holds lifecycle_ from the check to the end, so no other start or stop can slip in between;
// mutex_ is released in between because stopRunning takes it itself.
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

// Clearing the pending tests with the outbounds keeps a round requested for this run from coming
// due in the next. options_ is kept, as it outlives runs.
void CoreEngine::forgetRunLocked() {
    engine_ = nullptr;
    proxies_.clear();
    selected_.clear();
    nextTests_.reset();
    testTags_.clear();
}

// Raises generation_ before the engine is stopped, so tasks queued earlier for this run are void.
// mutex_ is released for the stop itself, since the engine's handlers may need it; engine_ is
// forgotten only afterwards.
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
        // Besides informing watchers, leaving STARTED makes an exit reported during the stop count
        // for nothing, even though it carries the generation already raised by endRun.
        setStateLocked(tvcore::STOPPING, tvcore::EMPTY, "");
    }
    endRun();
    std::lock_guard lock(mutex_);
    setStateLocked(tvcore::STOPPED, tvcore::EMPTY, "");
    publishGroupsLocked();
    logLocked(tvcore::INFO, "core stopped");
}

// Takes lifecycle_ first, so it waits for a stop or restart in progress and then sees its outcome.
// A restart of the engine keeps generation_, as it is still the same run; a further exit therefore
// passes the check below as well.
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
        // With a spacing of 30 s, a first exit restarts the engine; another 12 s later ends the
        // run, while one 30 s or more later gets a new restart. The time is noted before the
        // attempt, and `engine` left null means no restart.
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
    // lifecycle_ is still held, so no new start can begin before the failed run is cleared away
    // and STOPPED is announced with the reason.
    endRun();
    std::lock_guard lock(mutex_);
    logLocked(tvcore::ERROR, "core stopped: " + failure);
    setStateLocked(tvcore::STOPPED, tvcore::START_SERVICE, failure);
    publishGroupsLocked();
}

// Parses before taking mutex_, so a large document holds up nobody. Invalid options change
// nothing: the previous ones stay in force. It does not take lifecycle_, and so can answer while a
// start or stop is under way.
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
    // The state is checked as well as the pointer, because during a requested stop engine_ stays
    // set until the engine has stopped. Only the redirect policy and DNS are handed to the running
    // engine here; the plan's other values are read at a start.
    if (engine_ != nullptr && state_ == tvcore::STARTED) {
        std::string dnsError;
        const auto dns = StartPlan::remoteDnsOf(options_, &dnsError);
        if (!dns) {
            logLocked(tvcore::WARNING, "remote DNS address: " + dnsError);
        }
        engine_->redirect(RedirectPolicy::fromDocument(options_), dns);
    }
    return info(state_, tvcore::EMPTY, "");
}

// Runs tasks one at a time in the order queued. mutex_ is released around each, as tasks take
// lifecycle_ and then mutex_ themselves; holding it would deadlock. The wait needs no predicate,
// since the loop checks quitting_ and the queue again after every wake-up.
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

// ---- internals -----------------------------------------------------------

tvcore::CoreInfoResponse CoreEngine::infoLocked() const {
    return info(state_, lastType_, lastMessage_);
}

void CoreEngine::followSystemProxyLocked(bool started) {
    const auto log = [this](tvcore::LogLevel level, const std::string& message) {
        logLocked(level, message);
    };
    const auto wanted = options_.find("set-system-proxy");
    // A missing or non-boolean value counts as off, so the string "true" does not turn the setting
    // on.
    if (!started || wanted == options_.end() || !wanted->is_boolean() || !wanted->get<bool>()) {
        systemProxy_.release(log);
        return;
    }
    const auto option = options_.find("mixed-port");
    // The fallback applies when the option is absent or not an integer. The hook below is the one
    // planLocked uses, so a hooked port is the same for desktop and engine.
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
    // mutex_ is free here, so messages are gathered and logged after the call; lifecycle_ alone
    // keeps the run from ending meanwhile.
    systemProxy_.engage(port, [&](tvcore::LogLevel level, const std::string& message) {
        notes.emplace_back(level, message);
    });
    std::lock_guard lock(mutex_);
    for (const auto& [level, message] : notes) {
        logLocked(level, message);
    }
}

}  // namespace velqor::proxycore
