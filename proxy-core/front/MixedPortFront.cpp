/*
 * Runs the port as one epoll loop on its own thread. `listen` opens the sockets, fills `shared_`
 * and starts `serve`, which tells the source of an event by its pointer tag: wake-up, listener or
 * connection endpoint. `admit` makes room before each accept and `take` sorts the new socket; a
 * carried one lives in `connections_` and, once closed, goes on `endedThisRound_` to be freed when
 * the round is over. Other threads leave the connections alone while the loop runs: they set
 * atomics or values under a mutex, or raise `abortsAsked_` and wake the loop. `stop` joins the
 * thread before it tears anything down.
 */
#include "front/MixedPortFront.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "front/OriginalDestination.h"
#include "front/TrojanRequest.h"

namespace velqor::proxycore {

namespace {

// What one read moves at most, and one splice (the most an unprivileged
// pipe holds): large moves cost the least per byte.
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr int kPipeSize = 1024 * 1024;
// How often accepting is tried again while it rests.
constexpr int kPausedAcceptRetryMs = 200;

// Counts the entries of /proc/self/fd, leaving out "." and "..". When the folder cannot be opened
// the answer is 0, so the budget in `listen` is then reckoned as if nothing were held.
std::size_t openDescriptors() {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return 0;
    }
    std::size_t count = 0;
    while (const dirent* entry = readdir(folder)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(folder);
    return count > 0 ? count - 1 : 0;  // not the one that read the folder
}

// A stream socket listening on `host`:`port`, or -1 and `error` set.
int listening(const std::string& host, int port, std::string& error) {
    sockaddr_storage address{};
    socklen_t length = 0;
    // A colon can only stand in an IPv6 literal. Names are not resolved: "localhost" takes the
    // IPv4 branch, fails `inet_pton`, and the zero length reports it below.
    const bool v6 = host.find(':') != std::string::npos;
    if (v6) {
        auto& a = reinterpret_cast<sockaddr_in6&>(address);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(static_cast<std::uint16_t>(port));
        length = inet_pton(AF_INET6, host.c_str(), &a.sin6_addr) == 1 ? sizeof a : 0;
    } else {
        auto& a = reinterpret_cast<sockaddr_in&>(address);
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        length = inet_pton(AF_INET, host.c_str(), &a.sin_addr) == 1 ? sizeof a : 0;
    }
    if (length == 0) {
        error = "listen " + host + ":" + std::to_string(port) + ": not an IP address";
        return -1;
    }
    const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("listen: ") + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (v6) {
        // Keeps the IPv6 socket off IPv4 traffic, so that it can share the port number with an
        // IPv4 listener.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 512) != 0) {
        error = "listen " + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + ": " +
                std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Ends `fd` with a reset, as a refused connection does.
void reset(int fd) {
    // Lingering for zero seconds makes the close drop unsent data and send RST instead of the
    // usual FIN.
    const linger now{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

}  // namespace

MixedPortFront::MixedPortFront() = default;

MixedPortFront::~MixedPortFront() {
    stop();
}

MixedPortFront::Clock::time_point MixedPortFront::now() const {
    return settings_.clock ? settings_.clock() : Clock::now();
}

// An earlier run is stopped before the new address is tried, so a failed call leaves the front
// stopped, not serving the old port.
std::string MixedPortFront::listen(const std::string& host, int port, Settings settings) {
    stop();
    std::string error;
    const int fd = listening(host, port, error);
    if (fd < 0) {
        return error;
    }
    // Where the tunnel's rules send the machine's IPv6 connections; a
    // machine without IPv6 has none to send.
    std::string ignored;
    listen6Fd_ = listening("::1", port, ignored);
    settings_ = std::move(settings);
    listenFd_ = fd;
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    // The tags `serve` tells events apart by: null for the wake-up, the address of the descriptor
    // field for a listener, an `Endpoint` for a connection. `resumeAccepting` has to use the same
    // ones when it adds the listeners again.
    event.data.ptr = nullptr;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &event);
    event.data.ptr = &listenFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &event);
    if (listen6Fd_ >= 0) {
        event.data.ptr = &listen6Fd_;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, listen6Fd_, &event);
    }
    acceptPaused_ = false;
    outOfDescriptors_ = false;

    shared_.epollFd = epollFd_;
    shared_.engine = sockaddr_in{};
    shared_.engine.sin_family = AF_INET;
    shared_.engine.sin_port = htons(static_cast<std::uint16_t>(settings_.enginePort));
    shared_.engine.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    shared_.keys = settings_.keys;
    shared_.target = FrontConnection::noTarget;
    // At least one counter even without keys. `counts` takes a null array to mean that `listen`
    // has not run yet.
    const std::size_t counters = std::max<std::size_t>(1, settings_.keys.size());
    shared_.uploads = std::make_unique<std::atomic<std::int64_t>[]>(counters);
    shared_.downloads = std::make_unique<std::atomic<std::int64_t>[]>(counters);
    for (std::size_t i = 0; i < counters; ++i) {
        shared_.uploads[i] = 0;
        shared_.downloads[i] = 0;
    }
    shared_.engineAlive = settings_.engineAlive;
    int pipe[2];
    if (pipe2(pipe, O_NONBLOCK | O_CLOEXEC) == 0) {
        fcntl(pipe[1], F_SETPIPE_SZ, kPipeSize);
        shared_.pipeRead = pipe[0];
        shared_.pipeWrite = pipe[1];
        // The kernel may refuse the size asked for, so the real one is read back; a failed query
        // gives -1, which becomes 4096.
        shared_.pipeSize = static_cast<std::size_t>(std::max(4096, fcntl(pipe[1], F_GETPIPE_SZ)));
    }
    shared_.buffer = std::make_unique<char[]>(kBufferSize);
    shared_.bufferSize = kBufferSize;
    shared_.now = now();
    shared_.descriptors = 0;

    // DNS the rules redirect: datagrams on the loopback addresses of the
    // port, streams from the accepted connections. Without them (the port
    // is taken for UDP) only DNS is not answered.
    auto dns = std::make_unique<DnsForwarder>(
        [this](const std::string& name, int at) { return dialOutbound(name, at); });
    {
        // Setting the upstream and publishing the forwarder under one lock means a concurrent
        // `setDnsUpstream` is either picked up here or reaches the forwarder itself.
        std::lock_guard lock(redirectMutex_);
        dns->setUpstream(dnsUpstream_);
        dns_ = std::move(dns);
    }
    std::vector<std::string> dnsHosts{"127.0.0.1"};
    if (listen6Fd_ >= 0) {
        dnsHosts.emplace_back("::1");
    }
    dns_->listenUdp(dnsHosts, port);

    // What the descriptor limit leaves, less what the process holds now and
    // what it keeps for itself.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const std::size_t most =
        limit.rlim_cur == RLIM_INFINITY ? std::size_t{1} << 20 : limit.rlim_cur;
    // Counted after the listeners, epoll, pipe and DNS sockets are open, so these are part of what
    // is held. With a limit of 1024, 60 open and 128 reserved, 836 are left and the cap is 418.
    // When more is held than allowed the budget is 0, as the unsigned difference would wrap to a
    // huge number.
    const std::size_t held = openDescriptors() + settings_.reservedDescriptors;
    shared_.descriptorBudget = most > held ? most - held : 0;
    cap_ = shared_.descriptorBudget / 2;
    nextDeadline_ = Clock::time_point::max();

    // Set before the thread starts: `serve` loops on it and would return at once if it were still
    // false.
    running_ = true;
    thread_ = std::thread([this] { serve(); });
    pthread_setname_np(thread_.native_handle(), "mixed-port");
    return {};
}

// Does nothing when no thread runs, so calling it twice is fine. It joins the front's thread and
// therefore must not be called on it.
void MixedPortFront::stop() {
    if (!thread_.joinable()) {
        return;
    }
    running_ = false;
    wake();
    thread_.join();
    // From the join on, this thread is the only one to touch the connections, which is why they
    // can be aborted and cleared here directly.
    abortEverything();
    connections_.clear();
    endedThisRound_.clear();
    open_ = 0;
    {
        std::lock_guard lock(commandMutex_);
        // Lets go of callers still waiting in `abortAll`: the loop that would have answered their
        // tickets has ended.
        abortsDone_ = abortsAsked_;
    }
    commandDone_.notify_all();
    // Taken out under the lock but stopped outside it, so that `setDnsUpstream` on another thread
    // finds null and is not held up while the forwarder stops.
    std::unique_ptr<DnsForwarder> dns;
    {
        std::lock_guard lock(redirectMutex_);
        dns = std::move(dns_);
    }
    if (dns) {
        dns->stop();
    }
    for (int* fd :
         {&listenFd_, &listen6Fd_, &epollFd_, &wakeFd_, &shared_.pipeRead, &shared_.pipeWrite}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    shared_.buffer.reset();
    shared_.target = FrontConnection::noTarget;
    acceptPaused_ = false;
}

// An eventfd adds up what is written, so several calls before the loop reads it make one wake-up;
// none is lost.
void MixedPortFront::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
}

void MixedPortFront::abortAll() {
    if (!thread_.joinable()) {
        return;
    }
    // On the front's own thread the work is done directly, since waiting for the loop from inside
    // it would never end.
    if (std::this_thread::get_id() == thread_.get_id()) {
        abortEverything();
        return;
    }
    std::unique_lock lock(commandMutex_);
    // Tickets let one pass serve several callers: two that ask together get 1 and 2, the loop
    // aborts once, sets `abortsDone_` to 2 and both return. On return the connections have been
    // aborted.
    const auto ticket = ++abortsAsked_;
    wake();
    commandDone_.wait(lock, [&] { return abortsDone_ >= ticket; });
}

void MixedPortFront::recheckDeadlines() {
    if (thread_.joinable()) {
        wake();
    }
}

void MixedPortFront::setRedirect(RedirectPolicy::Options options) {
    std::lock_guard lock(redirectMutex_);
    redirect_ = options;
}

void MixedPortFront::setDnsUpstream(std::optional<DnsUpstream> upstream) {
    std::lock_guard lock(redirectMutex_);
    // Kept as well as passed on, because `listen` gives it to the forwarder it makes; the copy
    // comes before the move below.
    dnsUpstream_ = upstream;
    if (dns_) {
        dns_->setUpstream(std::move(upstream));
    }
}

int MixedPortFront::dialOutbound(const std::string& host, int port) {
    const std::size_t target = shared_.target.load();
    const auto destination = ProxyAddress::fromHost(host, static_cast<std::uint16_t>(port));
    if (target >= shared_.keys.size() || shared_.keys[target].empty() || !destination) {
        return -1;
    }
    // Left blocking, unlike the front's other sockets, because it is dialled off the front's
    // thread. On success the caller owns the descriptor.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // The engine is on loopback: it takes the connection at once.
    const std::string head =
        TrojanRequest::header(shared_.keys[target], TrojanRequest::Command::connect, *destination);
    // A short send counts as a failure too: the engine must have the whole head before any payload
    // follows.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&shared_.engine), sizeof shared_.engine) !=
            0 ||
        send(fd, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void MixedPortFront::setTarget(std::optional<std::size_t> outbound) {
    shared_.target = outbound.value_or(FrontConnection::noTarget);
}

// `stop` keeps the counters, so the totals can still be read after it; the next `listen` starts
// them from 0.
MixedPortFront::Counts MixedPortFront::counts(std::size_t outbound) const {
    if (outbound >= settings_.keys.size() || !shared_.uploads) {
        return {};
    }
    return {shared_.uploads[outbound].load(), shared_.downloads[outbound].load()};
}

std::size_t MixedPortFront::openConnections() const {
    return open_.load();
}

bool MixedPortFront::acceptPaused() const {
    return acceptPaused_.load();
}

std::size_t MixedPortFront::connectionCap() const {
    return cap_.load();
}

void MixedPortFront::serve() {
    // A splice into a socket whose peer left raises SIGPIPE here, and the
    // host process must not hear of it.
    sigset_t pipeOnly;
    // Blocked for this thread alone; the signal masks of the host's other threads stay as they
    // are.
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, nullptr);

    epoll_event events[128];
    while (running_) {
        int timeout = -1;
        const auto current = now();
        if (nextDeadline_ != Clock::time_point::max()) {
            // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the deadline. One
            // already past gives 0, and one 90 s away waits 60 s, finds nothing due and waits
            // again.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(nextDeadline_ - current).count();
            timeout = static_cast<int>(std::clamp<std::int64_t>(left, 0, 60'000));
        }
        if (acceptPaused_) {
            timeout = timeout < 0 ? kPausedAcceptRetryMs : std::min(timeout, kPausedAcceptRetryMs);
        }
        const int count = epoll_wait(epollFd_, events, 128, timeout);
        if (!running_) {
            break;
        }
        // One time for the whole round: deadlines, evictions and new connections are all measured
        // against it.
        shared_.now = now();
        for (int i = 0; i < count; ++i) {
            void* owner = events[i].data.ptr;
            if (owner == nullptr) {
                std::uint64_t ignored = 0;
                // Empties the counter; otherwise the level-triggered descriptor would stay
                // readable and `epoll_wait` would return at once each time.
                [[maybe_unused]] const auto read = ::read(wakeFd_, &ignored, sizeof ignored);
                std::lock_guard lock(commandMutex_);
                // Equal counts mean the wake-up came from `recheckDeadlines`, which needs no more
                // than this pass through the loop.
                if (abortsDone_ < abortsAsked_) {
                    abortEverything();
                    abortsDone_ = abortsAsked_;
                    commandDone_.notify_all();
                }
            } else if (owner == &listenFd_ || owner == &listen6Fd_) {
                acceptClients();
            } else {
                const auto* endpoint = static_cast<const FrontConnection::Endpoint*>(owner);
                FrontConnection* connection = endpoint->owner;
                connection->onEvent(*endpoint, events[i].events);
                if (connection->closed()) {
                    endedThisRound_.push_back(connection);
                }
            }
        }
        if (shared_.now >= nextDeadline_) {
            checkDeadlines();
        }
        // Connections closed in this round are freed only now: later events
        // of the same round may still point at them.
        for (FrontConnection* connection : endedThisRound_) {
            // A connection can be listed more than once, for example when a second event of the
            // round finds it closed. Only the erase that really removes it lowers `open_`.
            if (connections_.erase(connection) != 0) {
                --open_;
            }
        }
        const bool someEnded = !endedThisRound_.empty();
        endedThisRound_.clear();
        // An ended connection may have given descriptors back, and a wait that ran out is the
        // regular retry. Without this nothing would restart accepting, as the paused listeners
        // raise no events.
        if (acceptPaused_ && (someEnded || count == 0 || shared_.now >= nextDeadline_)) {
            acceptClients();
        }
    }
}

// Decides before the accept whether two more descriptors fit: with a budget of 836, a count of 834
// is let in and 835 is not.
bool MixedPortFront::admit() {
    if (shared_.descriptors + 2 <= shared_.descriptorBudget) {
        return true;
    }
    // At the cap: only for a client that waits, in place of another.
    pollfd waiting[2] = {{listenFd_, POLLIN, 0}, {listen6Fd_, POLLIN, 0}};
    // `acceptClients` goes on until accept finds nobody, so without this poll its last try could
    // cost a connection for no one.
    return poll(waiting, listen6Fd_ >= 0 ? 2 : 1, 0) > 0 && evictOne();
}

// Picks the victim in one pass over the connections. A client in its handshake goes first, however
// young; a relayed one goes only when idle long enough: with the limit at 10 s, one idle for 12 s
// is cut and one idle for 4 s is spared. False means nobody can go.
bool MixedPortFront::evictOne() {
    FrontConnection* oldestInHandshake = nullptr;
    FrontConnection* idlest = nullptr;
    for (const auto& [connection, owned] : connections_) {
        // Closed ones stay in the map until the round ends, and picking one again would free
        // nothing.
        if (connection->closed()) {
            continue;
        }
        if (connection->handshaking()) {
            if (oldestInHandshake == nullptr || connection->since() < oldestInHandshake->since()) {
                oldestInHandshake = connection;
            }
        } else if (idlest == nullptr || connection->lastActive() < idlest->lastActive()) {
            idlest = connection;
        }
    }
    FrontConnection* victim = oldestInHandshake;
    if (victim == nullptr && idlest != nullptr &&
        shared_.now - idlest->lastActive() >= settings_.handshakeLimit) {
        victim = idlest;
    }
    if (victim == nullptr) {
        return false;
    }
    victim->abort();
    // Listed, not erased: events still to come in this round may point at it.
    endedThisRound_.push_back(victim);
    return true;
}

void MixedPortFront::pauseAccepting() {
    if (!acceptPaused_) {
        // A listener with a client waiting stays readable, so leaving it in epoll would wake the
        // loop without pause.
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
        if (listen6Fd_ >= 0) {
            epoll_ctl(epollFd_, EPOLL_CTL_DEL, listen6Fd_, nullptr);
        }
        acceptPaused_ = true;
    }
}

void MixedPortFront::resumeAccepting() {
    if (acceptPaused_) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = &listenFd_;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &event);
        if (listen6Fd_ >= 0) {
            event.data.ptr = &listen6Fd_;
            epoll_ctl(epollFd_, EPOLL_CTL_ADD, listen6Fd_, &event);
        }
        acceptPaused_ = false;
    }
}

// Serves both a listener's event and the retry while paused. Leaving early keeps accepting at
// rest; draining both listeners ends the rest.
void MixedPortFront::acceptClients() {
    // Both listeners in turn, until neither has a client waiting.
    bool waiting[2] = {true, listen6Fd_ >= 0};
    while (waiting[0] || waiting[1]) {
        for (int i = 0; i < 2; ++i) {
            if (!waiting[i]) {
                continue;
            }
            if (!admit()) {
                pauseAccepting();
                return;
            }
            const int fd = accept4(i == 0 ? listenFd_ : listen6Fd_, nullptr, nullptr,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                take(fd);
                continue;
            }
            // The listener stays marked as waiting, so it is tried again on the next turn: one
            // interrupted call or vanished client says nothing about those queued behind it.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors or memory all the same: rest instead
                // of spinning on a listener that stays readable.
                pauseAccepting();
                return;
            }
            waiting[i] = false;  // EAGAIN: all taken
        }
    }
    resumeAccepting();
}

// Owns `fd` from here and hands it on along each path: to the DNS forwarder, to `reset`, which
// closes it, or to a `FrontConnection`.
void MixedPortFront::take(int fd) {
    RedirectPolicy::Options options;
    {
        // Copied so the lock is not held while the client is handled; a later `setRedirect` counts
        // for clients taken after it.
        std::lock_guard lock(redirectMutex_);
        options = redirect_;
    }
    // Before anything is read: a redirected server may speak first.
    const auto original = OriginalDestination::ofRedirected(fd);
    const auto handling = RedirectPolicy::handling(original, options);
    if (handling == RedirectPolicy::Handling::dns) {
        dns_->serveStream(fd);
        return;
    }
    if (handling == RedirectPolicy::Handling::refuse) {
        reset(fd);
        return;
    }
    auto connection = std::make_unique<FrontConnection>(shared_, fd);
    // Fetched before the move, as the map's key has to be the pointer that the value comes to own.
    FrontConnection* raw = connection.get();
    connections_.emplace(raw, std::move(connection));
    ++open_;
    if (handling == RedirectPolicy::Handling::proxyRequest) {
        // New connections can only bring the next check forward: with one set for 100 s, a client
        // taken at 95 s with a 10 s limit leaves it at 100 s. Setting it later is left to
        // `checkDeadlines`.
        nextDeadline_ = std::min(nextDeadline_, shared_.now + settings_.handshakeLimit);
        return;
    }
    nextDeadline_ = std::min(nextDeadline_, shared_.now + settings_.idleLimit);
    raw->carryRedirected(*original, handling == RedirectPolicy::Handling::direct);
    // It may have closed already while being set up, outside its own event, so it has to be listed
    // for freeing here.
    if (raw->closed()) {
        endedThisRound_.push_back(raw);
    }
}

// Finds the next deadline afresh from the connections that stay. Traffic moves `lastActive` on
// without touching `nextDeadline_`, so a check may find nothing due and merely set a later time;
// with no connection left it is `max`, and the loop waits without a limit.
void MixedPortFront::checkDeadlines() {
    auto next = Clock::time_point::max();
    for (const auto& [connection, owned] : connections_) {
        if (connection->closed()) {
            continue;
        }
        const auto due = connection->handshaking() ? connection->since() + settings_.handshakeLimit
                                                   : connection->lastActive() + settings_.idleLimit;
        if (due <= shared_.now) {
            // Cut by the front: the client must not take it for an end.
            connection->abort();
            // Erasing here would upset the walk over the map, so the entry stays until the round
            // ends.
            endedThisRound_.push_back(connection);
            continue;
        }
        next = std::min(next, due);
    }
    nextDeadline_ = next;
}

// Freed at the end of the round, like every connection that ends.
void MixedPortFront::abortEverything() {
    // Works for both callers: in the loop the list is freed at the end of the round, while `stop`
    // clears the map and the list itself.
    for (const auto& [connection, owned] : connections_) {
        if (!connection->closed()) {
            connection->abort();
            endedThisRound_.push_back(connection);
        }
    }
}

}  // namespace velqor::proxycore
