/*
 * Measures outbound delays, looks up exit addresses and stores both in proxies_.
 * requestTestsLocked measures at once on the scripted engine; otherwise it queues a tag and wakes
 * test, whose loop calls runTests when a round is due. A round probes on short-lived threads with
 * mutex_ released, applies the results in batches with it held, and then looks up addresses.
 * Because the engine may be stopped or restarted while the lock is free, a round compares
 * generation_ before it stores results.
 */
#include "engine/CoreEngine.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

#include "common/CoreJson.h"

namespace velqor::proxycore {

namespace {

// What a lookup service said about an exit address; none without an "ip".
std::optional<tvcore::IpInfo> ipInfoOf(const std::string& body) {
    const auto parsed = CoreJson::parse(body);
    const nlohmann::json& json = parsed.value;
    if (!parsed.ok() || !json.is_object()) {
        return std::nullopt;
    }
    // Returns the value of the first listed key that holds a string, else an empty string.
    // contains comes first because [] on a const object needs an existing key.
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
    // The unsigned char parameter matters, as tolower is undefined for most negative values. "DE"
    // becomes "de".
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
    // Five jobs at width eight start five threads. With no jobs none start, the wait below ends at
    // once and progress still runs once.
    const std::size_t threadCount = std::min(width, count);
    threads.reserve(threadCount);
    for (std::size_t t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            // next++ is atomic, so each number goes to one thread; cancelled is read before a job
            // starts, not during one.
            for (std::size_t n = next++; n < count && !cancelled; n = next++) {
                job(n);
                std::lock_guard counted(doneMutex);
                // Counted after the job, so done == count means that every result has been
                // delivered.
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
            // Read before progress runs: when it is true, that call sees the results of all jobs
            // and can be the last.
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
    // The threads use this function's locals by reference, so they must end before it returns. The
    // caller's mutex stays free while the last jobs finish.
    for (auto& thread : threads) {
        thread.join();
    }
    lock.lock();
}

}  // namespace

std::int64_t CoreEngine::secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An empty tag asks for all outbounds. publish matters only for the scripted engine; a queued
// round publishes each batch itself.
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

// Rounds run apart from the worker's tasks: the first one starts while the
// worker still sets the desktop's proxy.
void CoreEngine::test() {
    std::unique_lock lock(mutex_);
    while (!quitting_) {
        if (state_ == tvcore::STARTED && engine_ != nullptr && nextTests_ &&
            std::chrono::steady_clock::now() >= *nextTests_) {
            runTests(lock);
            // runTests releases the lock on the way, so quitting_ and the state are read afresh.
            continue;
        }
        if (state_ == tvcore::STARTED && nextTests_) {
            // Ends at the due time or on a notification; the loop then checks its conditions
            // again, which also covers spurious wakeups.
            testerWake_.wait_until(lock, *nextTests_);
        } else {
            testerWake_.wait(lock);
        }
    }
}

void CoreEngine::runTests(std::unique_lock<std::mutex>& lock) {
    // Snapshots from before the lock is released; a difference later shows that the results belong
    // to an engine run that is over.
    const auto generation = generation_;
    const auto exits = engineExits_;
    const std::set<std::string> tags = std::move(testTags_);
    // A moved-from set has unspecified content, so it is emptied here; tags requested during the
    // round then wait for the next.
    testTags_.clear();
    // No tags means that the round was due without a request for a certain tag; an empty tag among
    // others, as in {"", "a"}, still selects everything.
    const bool every = tags.empty() || tags.count("") != 0;
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        if (proxies_[i].unsupported.empty() &&
            (every || tags.count(proxies_[i].outbound.tag) != 0)) {
            chosen.push_back(i);
        }
    }
    // Set before probing, so that a request made during the round can bring the next one forward
    // without being overwritten.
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
            // Swapped out so that probes can keep delivering while this batch is logged, routed
            // and published.
            batch.swap(arrived);
        }
        if (!batch.empty()) {
            applied += batch.size();
            applyTestsLocked(batch, true);
        }
        return true;
    };
    runBounded(chosen.size(), probesAtOnce, probe, lock, publishSpacing, apply);
    // Once more for results still waiting, and to stop before the lookup if the run has ended.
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
        // Only outbounds that answered and have no address yet, so a failed lookup can be tried
        // again in a later round.
        if (!proxies_[i].ip && proxies_[i].delay > 0 &&
            proxies_[i].delay < ProxyEngine::failedDelay) {
            chosen.push_back(i);
        }
    }
    if (chosen.empty()) {
        return;
    }
    ProxyEngine* engine = engine_;
    // One slot per job, sized up front: each thread writes only to the slots of its own jobs, so
    // no mutex is needed.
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

}  // namespace velqor::proxycore
