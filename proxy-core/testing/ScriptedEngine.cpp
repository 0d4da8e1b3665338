/*
 * Answers delay measurements from outbound tags alone, without any network access. start()
 * replaces the tag list, measure() looks an index up in it, and stop() empties it, so that later
 * measurements fail until the next start.
 */
#include "testing/ScriptedEngine.h"

namespace velqor::proxycore {

namespace {

std::uint32_t scriptedHash(const std::string& text) {
    // 32-bit FNV-1a. The unsigned product wraps, so a tag hashes alike in every run, which
    // std::hash does not promise.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

}  // namespace

std::int32_t ScriptedEngine::delayFor(const std::string& tag) {
    // The result lies between 60 and 799: a remainder of 0 gives 60, one of 739 gives 799.
    return static_cast<std::int32_t>(60 + scriptedHash(tag) % 740);
}

std::string ScriptedEngine::unsupportedReason(const nlohmann::ordered_json&) const {
    return {};
}

std::string ScriptedEngine::start(const Plan& plan) {
    std::lock_guard lock(mutex_);
    tags_.clear();
    for (const auto& outbound : plan.outbounds) {
        // An outbound without a tag still takes a place, so indexes match the plan's.
        tags_.push_back(outbound.value("tag", std::string()));
    }
    return {};
}

void ScriptedEngine::stop() {
    std::lock_guard lock(mutex_);
    tags_.clear();
}

std::string ScriptedEngine::restart() {
    return {};
}

void ScriptedEngine::route(std::size_t) {}

std::int32_t ScriptedEngine::measure(std::size_t index, const std::string&,
                                     std::chrono::milliseconds) {
    std::lock_guard lock(mutex_);
    return index < tags_.size() ? delayFor(tags_[index]) : failedDelay;
}

std::optional<std::string> ScriptedEngine::fetch(std::size_t, const std::string&,
                                                 std::chrono::milliseconds) {
    return std::nullopt;
}

ProxyEngine::Traffic ScriptedEngine::traffic(std::size_t) const {
    return {};
}

void ScriptedEngine::setHandlers(OutputHandler, ExitHandler) {}

}  // namespace velqor::proxycore
