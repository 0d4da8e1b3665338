/*
 * Hands subscribers live feeds of core status, log messages and outbound groups, and pushes new
 * records into them. The engine keeps weak pointers, so a subscriber ends its subscription by
 * dropping its feed, and the dead entry is pruned at a later push. The feed lists are guarded by
 * mutex_, and methods ending in Locked expect the caller to hold it. Once close has run, each
 * watch call returns a feed that is already closed.
 */
#include "engine/CoreEngine.h"

#include <algorithm>

namespace velqor::proxycore {

namespace {

template <typename Watch>
void prune(std::vector<Watch>& watches) {
    watches.erase(std::remove_if(watches.begin(), watches.end(),
                                 [](const Watch& w) { return w.feed.expired(); }),
                  watches.end());
}

}  // namespace

std::shared_ptr<Feed<tvcore::CoreInfoResponse>> CoreEngine::watchStatus() {
    auto feed = std::make_shared<Feed<tvcore::CoreInfoResponse>>();
    std::lock_guard lock(mutex_);
    if (closed_) {
        feed->close();
        return feed;
    }
    // Pushed and registered under one lock, so no state change can slip between the snapshot and
    // the first update.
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
    // No backlog is replayed: the feed starts with the next message at or above minimum.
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
    // Set under the lock that the watch methods take, so none can register a feed after the lists
    // are cleared.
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

// Takes mutex_, which is not recursive: code already holding it must call logLocked instead.
void CoreEngine::log(tvcore::LogLevel level, const std::string& message) {
    std::lock_guard lock(mutex_);
    logLocked(level, message);
}

void CoreEngine::setStateLocked(tvcore::CoreStates state, tvcore::MessageType type,
                                const std::string& message) {
    state_ = state;
    lastType_ = type;
    lastMessage_ = message;
    // These entries are bare weak pointers without a feed member, so prune does not fit them.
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
    // The part after the whole seconds, always below one billion: 12.345 s gives 12 and 345000000.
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

void CoreEngine::publishGroupsLocked() {
    prune(groupFeeds_);
    const auto main = groupsLocked(true);
    const auto all = groupsLocked(false);
    for (auto& watch : groupFeeds_) {
        // A subscriber can drop its feed without mutex_, even right after the prune, so each
        // pointer is checked again.
        if (auto feed = watch.feed.lock()) {
            feed->push(watch.mainOnly ? main : all);
        }
    }
}

}  // namespace velqor::proxycore
