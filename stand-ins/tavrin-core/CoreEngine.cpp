/*
 * Keeps the state of a simulated proxy core in memory: outbounds come from a parsed configuration,
 * while their delays and most address details are computed from hashes instead of being measured.
 * Requests take mutex_ and then work through the helpers whose names end in Locked, which expect
 * the caller to hold it already. Each change of state, selection or delay is stored first and then
 * pushed as a fresh record to the watchers' feeds, which the engine refers to only weakly. Parsing
 * profiles and generating WARP credentials run outside the lock, so they log through log(), which
 * takes it.
 */
#include "CoreEngine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "TestHooks.h"
#include "WarpGenerator.h"

namespace velqor::standin {

namespace {

namespace fs = std::filesystem;

// Tags of the two groups that groupsLocked builds. The auto tag has a second role: it is also an
// entry inside the main group, so selected_ may hold it in place of an outbound's tag.
const std::string kMainGroup = "select";
const std::string kAutoGroup = "auto";

// FNV-1a over the bytes, with the multiplication wrapping modulo 2^32. The same text gives the
// same hash in every run, which keeps the derived delays and address details stable.
std::uint32_t fnv1a(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    // Reading the bytes as unsigned keeps values above 127 from being sign-extended, which would
    // flip the upper bits of the hash.
    for (unsigned char c : text) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// Result of readFile: either content is set, or error says why it is not. An empty file counts as
// content, so callers test the optional and leave emptiness to the parser.
struct ReadOutcome {
    std::optional<std::string> content;
    std::string error;
};

ReadOutcome readFile(const std::string& path) {
    std::error_code error;
    if (path.empty()) {
        return {std::nullopt, "config path is empty"};
    }
    // The overload taking an error code does not throw, so a missing path, a directory and a
    // failed lookup all end in the same message.
    if (!fs::is_regular_file(path, error)) {
        return {std::nullopt, "open " + path + ": no such file or directory"};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {std::nullopt, "open " + path + ": " + std::strerror(errno)};
    }
    std::ostringstream content;
    content << in.rdbuf();
    return {content.str(), {}};
}

// Writes through a temporary file beside the target and a rename.
std::string writeFileAtomically(const std::string& path, const std::string& content) {
    // Returns an empty string on success and a message beginning with "write " on failure. Until
    // the rename, the old target stays as it was, so a failed write does not leave a half-written
    // profile behind.
    std::error_code error;
    const fs::path target(path);
    if (target.has_parent_path()) {
        // The result is not checked here: if the directory could not be made, opening the
        // temporary file below fails and reports it.
        fs::create_directories(target.parent_path(), error);
    }
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    // The temporary file sits in the target's own directory because a rename can only replace a
    // file within one filesystem. The random suffix keeps concurrent writers apart, and O_EXCL
    // refuses a name that already exists.
    const fs::path temporary = target.string() + ".write-" + std::to_string(engine());
    {
        // Profiles hold credentials: the file is its owner's only from the
        // moment it exists.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            return "write " + path + ": " + std::strerror(errno);
        }
        const char* data = content.data();
        std::size_t left = content.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, left);
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                // Saved first, because close and remove may both overwrite errno before the
                // message is built.
                const int code = errno;
                ::close(fd);
                fs::remove(temporary, error);
                return "write " + path + ": " + std::strerror(code);
            }
            // write may accept fewer bytes than asked. With 10 bytes left and 4 written, the
            // pointer moves on by 4 and the loop goes round again for the other 6.
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        ::close(fd);
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return "write " + path + ": " + error.message();
    }
    return {};
}

// True for a plain IPv4 or IPv6 address, false for a host name. The 16-byte buffer fits the larger
// IPv6 form, and the parsed bytes themselves are not used.
bool isAddressLiteral(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// Judges by the type name alone: the outbound's own TLS settings play no part, and a type outside
// the list gives false.
bool isSecureType(const std::string& type) {
    static const std::array<const char*, 7> kSecure = {"vless",     "vmess", "trojan",   "hysteria",
                                                       "hysteria2", "tuic",  "wireguard"};
    return std::any_of(kSecure.begin(), kSecure.end(), [&](const char* t) { return type == t; });
}

// Builds a reply without touching the engine, so answers such as ALREADY_STARTED can be returned
// without replacing the stored last message.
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

// Drops watches whose subscriber has released its feed. The element type needs a weak pointer
// named feed; statusFeeds_ holds bare weak pointers, so setStateLocked does the same work inline.
template <typename Watch>
void prune(std::vector<Watch>& watches) {
    watches.erase(std::remove_if(watches.begin(), watches.end(),
                                 [](const Watch& w) { return w.feed.expired(); }),
                  watches.end());
}

}  // namespace

CoreEngine::CoreEngine(CoreDirectories directories, bool debug) {
    configure(std::move(directories), debug);
}

void CoreEngine::configure(CoreDirectories directories, bool debug) {
    std::lock_guard lock(mutex_);
    // Must come before the move on the next line, which leaves the argument's paths unspecified.
    boxLog_.setWorkingDir(directories.workingDir);
    directories_ = std::move(directories);
    debug_ = debug;
}

// Yields 60 to 799 ms, for example 60 + 1000 % 740 = 320 for a hash of 1000. The result is never
// 0, which matters because a delay of 0 marks an outbound as untested.
std::int32_t CoreEngine::delayFor(const std::string& tag) {
    return static_cast<std::int32_t>(60 + fnv1a(tag) % 740);
}

// ---- requests ------------------------------------------------------------

tvcore::CoreInfoResponse CoreEngine::start(const tvcore::StartRequest& request) {
    std::lock_guard lock(mutex_);
    return startLocked(request);
}

// Stops and starts under one lock, so no other request can slip in between. The old run is ended
// before the new configuration is read: if that read fails, the core stays stopped.
tvcore::CoreInfoResponse CoreEngine::restart(const tvcore::StartRequest& request) {
    std::lock_guard lock(mutex_);
    logLocked(tvcore::INFO, "restarting");
    if (state_ == tvcore::STARTED || state_ == tvcore::STARTING) {
        stopLocked();
    }
    return startLocked(request);
}

tvcore::CoreInfoResponse CoreEngine::startLocked(const tvcore::StartRequest& request) {
    if (state_ == tvcore::STARTED || state_ == tvcore::STARTING) {
        logLocked(tvcore::WARNING, "start requested while the core is running");
        return info(state_, tvcore::ALREADY_STARTED, "core is already started");
    }
    // An injected failure wins over the configuration, which is then not read at all. It is
    // recorded like a real one, so status watchers see it too.
    if (const auto failure = TestHooks::startFailure()) {
        logLocked(tvcore::ERROR, "start failed: " + tvcore::MessageType_Name(failure->type) + " " +
                                     failure->message);
        setStateLocked(tvcore::STOPPED, failure->type, failure->message);
        return infoLocked();
    }
    // Shared exit for configuration errors: logs the reason, stores it with the STOPPED state so
    // that watchers receive it, and returns the same record to the caller.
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
    // Each way parsing can fail maps to its own message type, so a client can tell an empty file
    // from bad JSON or from a configuration without outbounds.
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

    logLocked(tvcore::INFO,
              "starting " +
                  (request.configname().empty() ? std::string("core") : request.configname()) +
                  " with " + fs::path(request.configpath()).filename().string());
    setStateLocked(tvcore::STARTING, tvcore::EMPTY, "");
    proxies_.clear();
    for (auto& outbound : ConfigParser::proxiesOf(parsed.config)) {
        // The zeros are the delay and the test time, and both mean "not tested yet".
        proxies_.push_back(Proxy{std::move(outbound), 0, 0});
    }
    // Each start goes back to automatic choice; a selection made in an earlier run is not kept.
    selected_ = kAutoGroup;
    // Has to precede publishing, since groupsLocked returns an empty list in any state other than
    // STARTED.
    setStateLocked(tvcore::STARTED, tvcore::EMPTY, "");
    publishGroupsLocked();
    logLocked(tvcore::INFO, "core started with " + std::to_string(proxies_.size()) + " outbounds");
    return infoLocked();
}

tvcore::CoreInfoResponse CoreEngine::stop() {
    std::lock_guard lock(mutex_);
    // A repeated stop answers directly and pushes nothing to the watchers. It also leaves the
    // stored message alone, so the reason for an earlier failed start survives.
    if (state_ == tvcore::STOPPED) {
        return info(tvcore::STOPPED, tvcore::ALREADY_STOPPED, "core is already stopped");
    }
    stopLocked();
    return infoLocked();
}

// Watchers see STOPPING and then STOPPED. The group list published after that is empty, which
// tells group watchers to clear what they show.
void CoreEngine::stopLocked() {
    setStateLocked(tvcore::STOPPING, tvcore::EMPTY, "");
    proxies_.clear();
    selected_.clear();
    setStateLocked(tvcore::STOPPED, tvcore::EMPTY, "");
    publishGroupsLocked();
    logLocked(tvcore::INFO, "core stopped");
}

// Replaces the stored options as a whole, without merging, and only when the text is a JSON
// object; valid JSON such as [1] is refused and the old options stay. They are used by the next
// parse() that builds a full configuration, while a running core is not affected.
tvcore::CoreInfoResponse CoreEngine::changeSettings(const std::string& optionsJson) {
    nlohmann::ordered_json options;
    std::string error;
    // Parsing happens before the lock is taken, so large input does not hold up other requests.
    // The error is kept aside until it can be logged under the lock.
    try {
        options = nlohmann::ordered_json::parse(optionsJson);
        if (!options.is_object()) {
            error = "options are not a JSON object";
        }
    } catch (const nlohmann::json::parse_error& e) {
        error = "options are not valid JSON at " + ConfigParser::positionOf(optionsJson, e.byte);
    } catch (const std::exception&) {
        error = "options are not valid JSON";
    }
    std::lock_guard lock(mutex_);
    if (!error.empty()) {
        logLocked(tvcore::ERROR, "invalid options: " + error);
        return info(state_, tvcore::ERROR_PARSING_CONFIG, "invalid options: " + error);
    }
    options_ = std::move(options);
    logLocked(tvcore::DEBUG, "options updated");
    return info(state_, tvcore::EMPTY, "");
}

// Has two modes. With a temp path, it checks that file and writes the parsed profile to the config
// path, returning only a status. Without one, it returns the full configuration as text and writes
// nothing. The lock is not held across file access or parsing.
tvcore::ParseResponse CoreEngine::parse(const tvcore::ParseRequest& request) {
    if (!request.temppath().empty()) {
        // Check a new profile: parse the work file into the profile file.
        const auto source = readFile(request.temppath());
        if (!source.content) {
            log(tvcore::WARNING, "parse failed: " + source.error);
            return parseFailure(source.error);
        }
        if (request.configpath().empty()) {
            return parseFailure("config path is empty");
        }
        const auto parsed = ConfigParser::parseProfile(*source.content);
        // Returning before the write means a profile that fails to parse leaves the stored one
        // untouched.
        if (parsed.outcome != ConfigParser::Outcome::ok) {
            log(tvcore::WARNING, "parse failed: " + parsed.error);
            return parseFailure(parsed.error);
        }
        if (const auto error = writeFileAtomically(request.configpath(), parsed.config.dump(2));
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
    // Inline content takes precedence; the config path is read only when there is none.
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
        // Copies the options under the lock so that building the configuration can go on without
        // it, even if changeSettings replaces them meanwhile.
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
    // Logs only the fact of generation, so the credentials themselves do not reach the log feeds
    // or the box log.
    log(tvcore::INFO, "generated WARP credentials");
    return generated;
}

// Only the main group accepts a choice, and only while the core is started. An unknown tag is
// refused and the previous selection stays in force.
tvcommon::Response CoreEngine::selectOutbound(const std::string& groupTag,
                                              const std::string& outboundTag) {
    std::lock_guard lock(mutex_);
    if (state_ != tvcore::STARTED) {
        return response(tvcommon::FAILED, "core is not started");
    }
    // Checked ahead of the general test so that the auto group, which does exist, gets "not
    // selectable" and not "not found".
    if (groupTag == kAutoGroup) {
        return response(tvcommon::FAILED, "outbound group is not selectable: " + groupTag);
    }
    if (groupTag != kMainGroup) {
        return response(tvcommon::FAILED, "outbound group not found: " + groupTag);
    }
    // The auto tag is accepted without being in proxies_: choosing it hands the choice back to the
    // best outbound.
    const bool known = outboundTag == kAutoGroup ||
                       std::any_of(proxies_.begin(), proxies_.end(), [&](const Proxy& proxy) {
                           return proxy.outbound.tag == outboundTag;
                       });
    if (!known) {
        logLocked(tvcore::WARNING, "outbound not found: " + outboundTag);
        return response(tvcommon::FAILED, "outbound not found: " + outboundTag);
    }
    selected_ = outboundTag;
    publishGroupsLocked();
    logLocked(tvcore::INFO, "outbound selected: " + groupTag + " -> " + outboundTag);
    return response(tvcommon::OK);
}

// Assigns delays from the tag's hash, with no network access, so repeating a test gives the same
// delay and changes only the test time.
tvcommon::Response CoreEngine::urlTest(const std::string& tag) {
    std::lock_guard lock(mutex_);
    if (state_ != tvcore::STARTED) {
        return response(tvcommon::FAILED, "core is not started");
    }
    // An empty tag or either group tag covers all outbounds; any other tag is matched against
    // single outbounds.
    const bool wholeGroup = tag.empty() || tag == kMainGroup || tag == kAutoGroup;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    bool tested = false;
    for (auto& proxy : proxies_) {
        if (wholeGroup || proxy.outbound.tag == tag) {
            proxy.delay = delayFor(proxy.outbound.tag);
            proxy.testedAt = now;
            tested = true;
            logLocked(tvcore::DEBUG,
                      "url test " + proxy.outbound.tag + ": " + std::to_string(proxy.delay) + "ms");
        }
    }
    // Reached for an unknown tag, and also for a whole group when the core runs with no outbounds.
    if (!tested) {
        return response(tvcommon::FAILED, "outbound group not found: " + tag);
    }
    // New delays can change which outbound is best, so both groups are sent again.
    publishGroupsLocked();
    logLocked(tvcore::INFO, "url test finished for " + (tag.empty() ? kMainGroup : tag));
    return response(tvcommon::OK);
}

// ---- streams -------------------------------------------------------------

std::shared_ptr<Feed<tvcore::CoreInfoResponse>> CoreEngine::watchStatus() {
    // The caller owns the feed and the engine keeps a weak pointer, so releasing it is enough to
    // unsubscribe; the dead entry is pruned at a later push. After close(), the feed comes back
    // already closed, so a late subscriber does not wait for records that will not come.
    auto feed = std::make_shared<Feed<tvcore::CoreInfoResponse>>();
    std::lock_guard lock(mutex_);
    if (closed_) {
        feed->close();
        return feed;
    }
    // The current state is pushed and the feed registered under one lock, so no change can fall
    // between the first record and later ones.
    feed->push(infoLocked());
    statusFeeds_.push_back(feed);
    return feed;
}

std::shared_ptr<Feed<tvcore::LogMessage>> CoreEngine::watchLogs(tvcore::LogLevel minimum) {
    // Unlike the other two streams, this one starts without a first record: a subscriber sees only
    // messages logged from now on.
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
    // The first list is empty if the core is not started; the full one follows when a start
    // publishes the groups.
    feed->push(groupsLocked(mainOnly));
    groupFeeds_.push_back(GroupWatch{feed, mainOnly});
    return feed;
}

void CoreEngine::close() {
    std::lock_guard lock(mutex_);
    // Nothing here sets this back, so it ends streaming for good. The core's state is not touched,
    // and requests are still answered.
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
    // The fields are stored before the record is built, because infoLocked reads them. A success
    // therefore also clears an earlier failure, as it passes EMPTY and no text.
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
    // The time is split into whole seconds and the remainder: 12.345 s becomes 12 seconds and
    // 345000000 nanoseconds.
    record.mutable_time()->set_seconds(seconds.count());
    record.mutable_time()->set_nanos(static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds).count()));
    prune(logFeeds_);
    for (auto& watch : logFeeds_) {
        // Levels are compared as numbers, and a watcher also receives messages at exactly its
        // minimum.
        if (level >= watch.minimum) {
            if (auto feed = watch.feed.lock()) {
                feed->push(record);
            }
        }
    }
    // Messages below INFO reach the box log only in debug mode. Watchers do not depend on that
    // flag: their own minimum decides.
    if (level >= tvcore::INFO || debug_) {
        boxLog_.append(record);
    }
}

void CoreEngine::publishGroupsLocked() {
    prune(groupFeeds_);
    // Both variants are built once and shared, so the cost of building does not grow with the
    // number of watchers.
    const auto main = groupsLocked(true);
    const auto all = groupsLocked(false);
    for (auto& watch : groupFeeds_) {
        if (auto feed = watch.feed.lock()) {
            feed->push(watch.mainOnly ? main : all);
        }
    }
}

// Picks the lowest measured delay, skipping untested outbounds: delays 0, 300 and 120 give the
// third. A tie keeps the earlier one, and with nothing tested the first outbound is used. Returns
// null only when there are no outbounds. The pointer refers into proxies_, so it must not outlive
// a change to that list.
const CoreEngine::Proxy* CoreEngine::bestLocked() const {
    const Proxy* best = nullptr;
    for (const auto& proxy : proxies_) {
        if (proxy.delay > 0 && (best == nullptr || best->delay == 0 || proxy.delay < best->delay)) {
            best = &proxy;
        }
    }
    return best != nullptr ? best : (proxies_.empty() ? nullptr : &proxies_.front());
}

tvcore::OutboundInfo CoreEngine::infoOf(const Proxy& proxy) const {
    const auto& outbound = proxy.outbound;
    // One hash of tag and server drives all the made-up address details, so an outbound shows the
    // same ones in every list.
    const std::uint32_t hash = fnv1a(outbound.tag + "|" + outbound.server);
    static const std::array<const char*, 6> kCountries = {"de", "nl", "fi", "us", "gb", "fr"};
    static const std::array<const char*, 6> kOrganisations = {
        "Hetzner Online GmbH", "Cloudflare, Inc.", "OVH SAS",
        "DigitalOcean, LLC",   "Amazon.com, Inc.", "Example Networks"};

    tvcore::OutboundInfo item;
    item.set_tag(outbound.tag);
    item.set_type(outbound.type);
    item.set_tagdisplay(outbound.tag);
    item.set_host(outbound.server);
    item.set_port(outbound.port);
    item.set_urltestdelay(proxy.delay);
    // An untested outbound leaves the time field unset, so it does not appear as a test at the
    // epoch.
    if (proxy.testedAt > 0) {
        item.mutable_urltesttime()->set_seconds(proxy.testedAt);
    }
    item.set_issecure(isSecureType(outbound.type));
    item.set_isvisible(true);
    item.set_isselected(outbound.tag == selected_);
    auto* ip = item.mutable_ipinfo();
    // A server given as an address is shown as it is. A host name is not resolved: it gets an
    // address from a block reserved for documentation, with a last part from 1 to 250.
    ip->set_ip(isAddressLiteral(outbound.server) ? outbound.server
                                                 : "198.51.100." + std::to_string(hash % 250 + 1));
    ip->set_country_code(kCountries[hash % kCountries.size()]);
    // Dividing by 7 first keeps this index from simply following the country's, as both tables
    // have six entries. Hashes 6 and 12 share country 0 but give organisations 0 and 1.
    ip->set_org(kOrganisations[(hash / 7) % kOrganisations.size()]);
    // Stays within 64496 to 64511, AS numbers reserved for documentation; a hash of 1000 gives
    // 64504.
    ip->set_asn(static_cast<std::int32_t>(64496 + hash % 16));
    return item;
}

tvcore::OutboundGroupList CoreEngine::groupsLocked(bool mainOnly) const {
    tvcore::OutboundGroupList list;
    // Besides hiding groups while the core is not started, this guarantees that bestLocked below
    // returns a real outbound, which is dereferenced without a check.
    if (state_ != tvcore::STARTED || proxies_.empty()) {
        return list;
    }
    const Proxy* best = bestLocked();

    // The "auto" entry of the main group stands for its best outbound.
    tvcore::OutboundInfo autoItem = infoOf(*best);
    autoItem.set_tag(kAutoGroup);
    autoItem.set_tagdisplay(kAutoGroup);
    autoItem.set_type("urltest");
    autoItem.set_isgroup(true);
    autoItem.set_groupselectedtag(best->outbound.tag);
    autoItem.set_groupselectedtagdisplay(best->outbound.tag);
    // Has to be set again: infoOf compared the best outbound's own tag with selected_, which says
    // nothing about whether auto is chosen.
    autoItem.set_isselected(selected_ == kAutoGroup);

    auto* main = list.add_items();
    main->set_tag(kMainGroup);
    main->set_type("selector");
    main->set_selected(selected_);
    main->set_selectable(true);
    main->set_is_expand(true);
    *main->add_items() = autoItem;
    for (const auto& proxy : proxies_) {
        *main->add_items() = infoOf(proxy);
    }
    // The short form holds just the main group, with the selected entry moved to the front.
    if (mainOnly) {
        auto* items = main->mutable_items();
        const auto chosen = std::find_if(items->begin(), items->end(),
                                         [&](const auto& item) { return item.tag() == selected_; });
        if (chosen != items->end()) {
            // Moves one entry forward and keeps the order of the rest: auto, a, b with b selected
            // becomes b, auto, a.
            std::rotate(items->begin(), chosen, chosen + 1);
        }
        return list;
    }

    auto* group = list.add_items();
    group->set_tag(kAutoGroup);
    group->set_type("urltest");
    group->set_selected(best->outbound.tag);
    group->set_selectable(false);
    for (const auto& proxy : proxies_) {
        auto item = infoOf(proxy);
        // Within this group the mark follows the best outbound and not the user's choice, so the
        // value from infoOf is replaced.
        item.set_isselected(proxy.outbound.tag == best->outbound.tag);
        *group->add_items() = std::move(item);
    }
    return list;
}

}  // namespace velqor::standin
