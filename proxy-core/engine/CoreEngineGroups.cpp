/*
 * Answers requests to select or test outbounds and builds the group lists that go to the feeds.
 * selected_ holds either autoGroup or the tag of one proxy; routeLocked turns it into a position
 * in proxies_, and the engine uses that same position for routing and traffic. bestLocked decides
 * what autoGroup stands for, both when routing and when listing, so the two agree. The public
 * calls take mutex_ and the rest work with it held.
 */
#include "engine/CoreEngine.h"

#include <algorithm>
#include <array>

namespace velqor::proxycore {

namespace {

bool isSecureType(const std::string& type) {
    static const std::array<const char*, 7> kSecure = {"vless",     "vmess", "trojan",   "hysteria",
                                                       "hysteria2", "tuic",  "wireguard"};
    return std::any_of(kSecure.begin(), kSecure.end(), [&](const char* t) { return type == t; });
}

tvcommon::Response response(tvcommon::ResponseCode code, const std::string& message = {}) {
    tvcommon::Response out;
    out.set_code(code);
    out.set_message(message);
    return out;
}

}  // namespace

tvcommon::Response CoreEngine::selectOutbound(const std::string& groupTag,
                                              const std::string& outboundTag) {
    std::lock_guard lock(mutex_);
    if (state_ != tvcore::STARTED) {
        return response(tvcommon::FAILED, "core is not started");
    }
    // This group follows the measurements, so nothing can be chosen inside it; autoGroup is
    // accepted below as a choice within mainGroup.
    if (groupTag == autoGroup) {
        return response(tvcommon::FAILED, "outbound group is not selectable: " + groupTag);
    }
    if (groupTag != mainGroup) {
        return response(tvcommon::FAILED, "outbound group not found: " + groupTag);
    }
    const auto chosen = std::find_if(proxies_.begin(), proxies_.end(), [&](const Proxy& proxy) {
        return proxy.outbound.tag == outboundTag;
    });
    // autoGroup need not be a proxy tag, so it may pass with chosen at the end; the next check
    // therefore tests for the end before reading chosen.
    if (outboundTag != autoGroup && chosen == proxies_.end()) {
        logLocked(tvcore::WARNING, "outbound not found: " + outboundTag);
        return response(tvcommon::FAILED, "outbound not found: " + outboundTag);
    }
    if (chosen != proxies_.end() && !chosen->unsupported.empty()) {
        logLocked(tvcore::WARNING, "outbound refused: " + outboundTag + ": " + chosen->unsupported);
        return response(tvcommon::FAILED,
                        outboundTag + " cannot be used with this core: " + chosen->unsupported);
    }
    // Reached only after every check, so a refusal leaves the old selection and route in place. It
    // must be set before routing and publishing, as both read it.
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
    // An empty tag and both group names mean all outbounds; requestTestsLocked expects the empty
    // string for that.
    const bool wholeGroup = tag.empty() || tag == mainGroup || tag == autoGroup;
    const bool known =
        wholeGroup || std::any_of(proxies_.begin(), proxies_.end(),
                                  [&](const Proxy& proxy) { return proxy.outbound.tag == tag; });
    if (!known) {
        return response(tvcommon::FAILED, "outbound group not found: " + tag);
    }
    requestTestsLocked(wholeGroup ? std::string() : tag, true);
    logLocked(tvcore::INFO, "url test requested for " + (tag.empty() ? mainGroup : tag));
    // The answer means that the request was taken: with an engine other than the scripted one, the
    // delays arrive later through the group feeds.
    return response(tvcommon::OK);
}

void CoreEngine::routeLocked() {
    if (engine_ == nullptr || proxies_.empty()) {
        return;
    }
    const Proxy* target = nullptr;
    if (selected_ == autoGroup) {
        target = bestLocked();
    } else {
        for (const auto& proxy : proxies_) {
            if (proxy.outbound.tag == selected_) {
                target = &proxy;
            }
        }
    }
    if (target != nullptr) {
        // target points into proxies_, so its distance from the start is the index: the third
        // entry gives 2.
        engine_->route(static_cast<std::size_t>(target - proxies_.data()));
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
        // Only delays between zero and failedDelay count. The strict comparison keeps the earlier
        // of two equals: 0, 120, 80, 80 picks the third.
        if (proxy.delay > 0 && proxy.delay < ProxyEngine::failedDelay &&
            (best == nullptr || proxy.delay < best->delay)) {
            best = &proxy;
        }
    }
    if (best != nullptr) {
        return best;
    }
    // With nothing but unsupported outbounds the first entry is still returned, so the result is
    // null only for an empty list, which groupsLocked relies on.
    return first != nullptr ? first : (proxies_.empty() ? nullptr : &proxies_.front());
}

// index must be the position of proxy in proxies_, since the engine is asked for traffic by it.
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
    // infoOf filled in the tag and type of the best outbound; they are replaced here, while its
    // host, port, delay and traffic remain.
    autoItem.set_tag(autoGroup);
    autoItem.set_tagdisplay(autoGroup);
    autoItem.set_type("urltest");
    autoItem.set_isgroup(true);
    autoItem.set_groupselectedtag(best->outbound.tag);
    autoItem.set_groupselectedtagdisplay(best->outbound.tag);
    autoItem.set_isselected(selected_ == autoGroup);

    auto* main = list.add_items();
    main->set_tag(mainGroup);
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
            // Moves the selected item to the front and keeps the others in order: auto, A, B, C
            // with B selected becomes B, auto, A, C.
            std::rotate(items->begin(), chosen, chosen + 1);
        }
        return list;
    }

    auto* group = list.add_items();
    group->set_tag(autoGroup);
    group->set_type("urltest");
    group->set_selected(best->outbound.tag);
    group->set_selectable(false);
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        auto item = infoOf(proxies_[i], i);
        // In this group the mark follows the best outbound, not selected_, which may name another
        // one.
        item.set_isselected(proxies_[i].outbound.tag == best->outbound.tag);
        *group->add_items() = std::move(item);
    }
    return list;
}

}  // namespace velqor::proxycore
