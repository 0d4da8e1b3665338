/*
 * Serves one client socket from its first byte to its end: a SOCKS5 or HTTP request, or a
 * redirected stream whose destination is known, is carried to the engine or straight to the
 * destination. Epoll events enter through onEvent, and stage_ decides which handler reads or
 * writes. What a socket cannot take waits in its side's queue until the next writable edge, and
 * meanwhile the other side is mostly left unread. The scratch buffer, the pipe, the traffic
 * counters and the descriptor tally are shared through Shared, so nothing may be left in the
 * buffer or the pipe between calls.
 */
#include "front/FrontConnection.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "front/HttpHead.h"
#include "front/HttpProxyRequest.h"
#include "front/HttpProxyResponse.h"

namespace velqor::proxycore {

namespace {

// Edge-triggered and registered once for both directions: an edge comes only on a change, so a
// handler that stops before the socket would block must have another event to bring it back.
constexpr std::uint32_t kStreamEvents = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
// SOCKS5 greetings and requests are shorter than this.
constexpr std::size_t kMaxSocksBytes = 1024;
// Datagrams waiting for the engine beyond this are dropped, as UDP may.
constexpr std::size_t kMaxQueuedDatagrams = 256 * 1024;
// Queued bytes a side keeps the capacity of once written.
constexpr std::size_t kKeptCapacity = 16 * 1024;
// What one move takes towards a side that could not take the last at once.
constexpr std::size_t kCongestedMove = 64 * 1024;
constexpr char kTunnelEstablished[] = "HTTP/1.1 200 Connection established\r\n\r\n";

// Small writes such as handshake answers go out at once instead of waiting for Nagle's algorithm
// to gather more.
void noDelay(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// A splice into a socket whose peer left raises SIGPIPE on this thread,
// where it is blocked: take it off so that it does not stay pending.
void discardPendingSpliceSigpipe() {
    // With a zero timeout sigtimedwait takes a pending signal without waiting and fails at once
    // when there is none, which ends the loop.
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    const timespec none{0, 0};
    while (sigtimedwait(&pipeOnly, nullptr, &none) == SIGPIPE) {
    }
}

}  // namespace

// The endpoints live inside the object and epoll holds their addresses, so the object must stay
// where it is while its sockets are registered.
FrontConnection::FrontConnection(Shared& shared, int clientFd)
    : shared_(shared),
      clientEndpoint_{this, Role::client},
      engineEndpoints_{{this, Role::engine}, {this, Role::engine}},
      datagramsEndpoint_{this, Role::datagrams},
      since_(shared.now),
      lastActive_(shared.now) {
    client_.fd = clientFd;
    // Its own and the one to the engine, held from the start.
    shared_.descriptors += 2;
    noDelay(clientFd);
    watch(clientFd, Role::client, kStreamEvents);
}

// Closing in order, without a reset; nothing happens if the connection was closed before.
FrontConnection::~FrontConnection() {
    closeAll(false);
}

// The pointer given to epoll comes back in onEvent. For the engine it is the endpoint of the
// current index, so connectEngine has to switch the index before it registers the new socket.
void FrontConnection::watch(int fd, Role role, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.ptr = role == Role::client   ? &clientEndpoint_
                     : role == Role::engine ? &engineEndpoints_[engineEndpoint_]
                                            : &datagramsEndpoint_;
    epoll_ctl(shared_.epollFd, EPOLL_CTL_ADD, fd, &event);
}

// Traffic straight to a destination is not counted. Other bytes go to the counter of the target
// that chooseTarget picked; relaxed order is enough for a plain sum.
void FrontConnection::countUp(std::size_t bytes) {
    if (direct_) {
        return;
    }
    shared_.uploads[counter_].fetch_add(static_cast<std::int64_t>(bytes),
                                        std::memory_order_relaxed);
}

void FrontConnection::countDown(std::size_t bytes) {
    if (direct_) {
        return;
    }
    shared_.downloads[counter_].fetch_add(static_cast<std::int64_t>(bytes),
                                          std::memory_order_relaxed);
}

// On a direct connection, or without a callback, an end of stream is taken at its word.
bool FrontConnection::engineAlive() const {
    return direct_ || !shared_.engineAlive || shared_.engineAlive();
}

// ---- events ----------------------------------------------------------------

void FrontConnection::onEvent(const Endpoint& endpoint, std::uint32_t events) {
    if (closed()) {
        return;
    }
    lastActive_ = shared_.now;
    switch (endpoint.role) {
        case Role::client:
            if ((events & EPOLLERR) != 0) {
                abort();  // the client reset: the engine hears of it
                return;
            }
            if ((events & EPOLLOUT) != 0) {
                onClientWritable();
            }
            // The writable half may have closed the connection, so that is asked again. Hang-ups
            // take the same way as input: the end is found by a read that returns 0, after the
            // bytes still waiting before it.
            if (!closed() && (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) != 0) {
                onClientReadable();
            }
            return;
        case Role::engine:
            // closeEngine clears the descriptor and the next dial switches the index, so an event
            // still queued for the former stream carries the other endpoint's address and stops
            // here.
            if (engine_.fd < 0 || &endpoint != &engineEndpoints_[engineEndpoint_]) {
                return;  // about a stream closed since
            }
            if (stage_ == Stage::dialing) {
                // Writable, error and hang-up alike mean that connect has finished;
                // engineConnected finds out how.
                if ((events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) {
                    engineConnected();
                }
                return;
            }
            if ((events & EPOLLERR) != 0) {
                abort();
                return;
            }
            if ((events & EPOLLOUT) != 0) {
                onEngineWritable();
            }
            if (!closed() && (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) != 0) {
                onEngineReadable();
            }
            return;
        case Role::datagrams:
            onDatagramsFromClient();
            return;
    }
}

void FrontConnection::onClientReadable() {
    switch (stage_) {
        case Stage::first:
        case Stage::socks:
        case Stage::httpHead:
            readHandshake();
            return;
        case Stage::tunnel:
            pump(true);
            return;
        case Stage::http:
            carryRequestBody();
            return;
        case Stage::datagrams:
        case Stage::ending: {
            // Nothing more is read from it but its end.
            std::string ignored;
            // Drains the socket until it would block, as the edge trigger requires. In the
            // datagram stage the end of this TCP stream also ends the association.
            for (;;) {
                ignored.clear();
                const Got got = receive(client_, ignored, shared_.bufferSize);
                if (got == Got::failed) {
                    return;
                }
                if (got == Got::end) {
                    closeAll(false);
                    return;
                }
                if (got == Got::none) {
                    return;
                }
            }
        }
        // Input that comes while dialing may bring no further edge, so startTunnel pumps the
        // client's side itself and engineConnected calls carryRequestBody for an HTTP request.
        case Stage::dialing:
        case Stage::closed:
            return;
    }
}

void FrontConnection::onClientWritable() {
    switch (stage_) {
        case Stage::tunnel:
            // Only a client that could not take all of the last move waits
            // for room; otherwise the engine's own edges carry its bytes.
            if (client_.congested || client_.pending()) {
                pump(false);
            }
            return;
        case Stage::http:
            carryResponse();
            return;
        case Stage::ending:
            endWhenFlushed();
            return;
        default:
            flush(client_);
            return;
    }
}

void FrontConnection::onEngineReadable() {
    switch (stage_) {
        case Stage::tunnel:
            pump(false);
            return;
        case Stage::http:
            carryResponse();
            return;
        case Stage::datagrams:
            carryDatagramsFromEngine();
            return;
        default: {
            // A kept stream between requests that ends or speaks unasked is
            // dropped; the event may also be one whose bytes were read.
            char probe = 0;
            // MSG_PEEK leaves the byte in place. A byte, an end or a real error drops the stream;
            // only a would-block answer keeps it for the next request.
            const ssize_t n = recv(engine_.fd, &probe, 1, MSG_PEEK);
            if (n >= 0 || !wouldBlock()) {
                closeEngine();
            }
            return;
        }
    }
}

void FrontConnection::onEngineWritable() {
    switch (stage_) {
        case Stage::tunnel:
            if (engine_.congested || engine_.pending()) {
                pump(true);
            }
            return;
        case Stage::http:
            // The body is read on only once the queue is empty, so a slow engine holds the client
            // back instead of filling memory.
            if (flush(engine_)) {
                carryRequestBody();
            }
            return;
        default:
            flush(engine_);
            return;
    }
}

// ---- reading and writing ---------------------------------------------------

FrontConnection::Got FrontConnection::receive(Side& side, std::string& into, std::size_t most) {
    // The string grows by `most` first and is then cut to what came; on an end, a would-block or a
    // failure it has its former length again.
    const std::size_t before = into.size();
    into.resize(before + most);
    for (;;) {
        const ssize_t n = recv(side.fd, into.data() + before, most, 0);
        if (n > 0) {
            into.resize(before + static_cast<std::size_t>(n));
            return Got::bytes;
        }
        into.resize(before);
        if (n == 0) {
            side.ended = true;
            return Got::end;
        }
        if (errno == EINTR) {
            continue;
        }
        if (wouldBlock()) {
            return Got::none;
        }
        // A real error closes the whole connection here, so a caller that gets Got::failed has
        // only to return.
        abort();
        return Got::failed;
    }
}

// True only when the queue is empty. False can mean a full socket, whose writable edge comes back
// later, a stream still dialing, or a connection just aborted; a caller that goes on after false
// must ask closed().
bool FrontConnection::flush(Side& side) {
    if (side.fd < 0 || (&side == &engine_ && stage_ == Stage::dialing)) {
        return false;
    }
    while (side.pending()) {
        // With 100 bytes queued and 40 taken, `written` becomes 40 and the next send offers the
        // other 60. MSG_NOSIGNAL turns a broken pipe into an errno instead of a signal.
        const ssize_t n = send(side.fd, side.out.data() + side.written,
                               side.out.size() - side.written, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (wouldBlock()) {
                return false;
            }
            abort();
            return false;
        }
        side.written += static_cast<std::size_t>(n);
    }
    side.out.clear();
    side.written = 0;
    // clear() keeps the capacity, so without this one burst towards a slow side would go on
    // holding its memory.
    if (side.out.capacity() > kKeptCapacity) {
        side.out.shrink_to_fit();
    }
    return true;
}

// Moves bytes from one side to the other until the source has no more or
// the sink has to wait. Through the shared pipe where there is one: the
// bytes stay in the kernel, and what the sink cannot take at once is read
// back from the pipe into the sink's queue, so the pipe is empty again.
void FrontConnection::pump(bool fromClient) {
    Side& from = fromClient ? client_ : engine_;
    Side& to = fromClient ? engine_ : client_;
    // Older bytes go first: moving new ones past a queue that is not empty would break the order
    // of the stream.
    if (!flush(to)) {
        return;
    }
    char* buffer = shared_.buffer.get();
    while (!from.ended) {
        const bool piped = shared_.pipeWrite >= 0;
        // Towards a sink that keeps up, as much as the pipe holds; towards
        // one that does not, less, so that less waits in its queue.
        const std::size_t most =
            to.congested ? kCongestedMove : (piped ? shared_.pipeSize : shared_.bufferSize);
        const ssize_t n = piped ? splice(from.fd, nullptr, shared_.pipeWrite, nullptr, most,
                                         SPLICE_F_MOVE | SPLICE_F_NONBLOCK)
                                : recv(from.fd, buffer, std::min(most, shared_.bufferSize), 0);
        if (n == 0) {
            from.ended = true;
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The pipe was empty before this splice, so a would-block answer can only mean that
            // the source has nothing now.
            if (wouldBlock()) {
                break;
            }
            abort();
            return;
        }
        // Counted when read from the source, so bytes that wait in the sink's queue are not
        // counted again when flushed.
        const auto count = static_cast<std::size_t>(n);
        fromClient ? countUp(count) : countDown(count);
        std::size_t done = 0;
        // Of 65536 bytes read, a sink that takes 40000 and then blocks leaves `done` at 40000, and
        // the other 25536 go to its queue below.
        while (done < count) {
            const ssize_t m = piped ? splice(shared_.pipeRead, nullptr, to.fd, nullptr,
                                             count - done, SPLICE_F_MOVE | SPLICE_F_NONBLOCK)
                                    : send(to.fd, buffer + done, count - done, MSG_NOSIGNAL);
            if (m > 0) {
                done += static_cast<std::size_t>(m);
                continue;
            }
            if (m < 0 && errno == EINTR) {
                continue;
            }
            if (m < 0 && !wouldBlock()) {
                if (errno == EPIPE) {
                    discardPendingSpliceSigpipe();
                }
                // The pipe is shared, so the rest of these bytes must come out of it, or the next
                // move through it would deliver them to the wrong peer.
                if (piped) {
                    drainPipe(nullptr, count - done);
                }
                abort();
                return;
            }
            break;  // the sink is full
        }
        // A move taken whole lifts the mark again. The writable handlers look at it to decide
        // whether there is something to pump.
        to.congested = done < count;
        if (done < count) {
            // The rest waits in the sink's queue for its next writable edge.
            if (piped) {
                drainPipe(&to.out, count - done);
            } else {
                to.out.append(buffer + done, count - done);
            }
            // The source is left as it is, even if it has more: the sink's writable edge calls
            // pump again, which flushes first and then reads on.
            return;
        }
    }
    // An end is passed on only after the bytes before it, and each direction ends on its own: a
    // client that has finished sending can still receive.
    if (from.ended && !to.pending() && !to.shut) {
        if (!fromClient && !engineAlive()) {
            abort();  // the engine died: its end is no end of the stream
            return;
        }
        shutdown(to.fd, SHUT_WR);
        to.shut = true;
    }
    if (client_.shut && engine_.shut) {
        closeAll(false);
    }
}

// Takes `count` bytes out of the pipe, into a queue or, when `into` is null, to nowhere. It
// overwrites the shared buffer, which pump does not use while it works through the pipe.
void FrontConnection::drainPipe(std::string* into, std::size_t count) {
    char* buffer = shared_.buffer.get();
    while (count > 0) {
        const ssize_t n = read(shared_.pipeRead, buffer, std::min(count, shared_.bufferSize));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        if (into != nullptr) {
            into->append(buffer, static_cast<std::size_t>(n));
        }
        count -= static_cast<std::size_t>(n);
    }
}

// ---- the request -------------------------------------------------------------

void FrontConnection::readHandshake() {
    // Gathers what the client has sent, then parses it in one go. In the SOCKS stage 1024 unparsed
    // bytes stop the reading, and handleSocks closes if even these hold no whole message.
    for (;;) {
        const std::size_t most =
            stage_ == Stage::httpHead
                ? HttpProxyRequest::maxHead + 1 - std::min(inbox_.size(), HttpProxyRequest::maxHead)
                : kMaxSocksBytes - std::min(inbox_.size(), kMaxSocksBytes);
        if (most == 0) {
            break;
        }
        const Got got = receive(client_, inbox_, std::min(most, shared_.bufferSize));
        if (got == Got::failed) {
            return;
        }
        if (got != Got::bytes) {
            break;
        }
        // A SOCKS5 greeting opens with the version byte 5, which no HTTP method begins with. The
        // stage is set inside the loop because the next read's limit depends on it.
        if (stage_ == Stage::first) {
            stage_ = static_cast<unsigned char>(inbox_[0]) == 0x05 ? Stage::socks : Stage::httpHead;
        }
    }
    if (stage_ == Stage::socks) {
        handleSocks();
    } else if (stage_ == Stage::httpHead) {
        handleHttpHead();
    }
    // The stage is asked as well: a whole request has moved it on by now, and a client may end its
    // sending side and still wait for the answer.
    if (!closed() && client_.ended &&
        (stage_ == Stage::first || stage_ == Stage::socks || stage_ == Stage::httpHead)) {
        endWhenFlushed();  // it left before another request: what it was sent goes first
    }
}

// The reply is queued behind whatever the client is still owed; the engine goes first, as nothing
// it sends is wanted any more.
void FrontConnection::refuse(std::string reply) {
    closeEngine();
    client_.out += reply;
    stage_ = Stage::ending;
    endWhenFlushed();
}

// Our last bytes, then our end; the client's end (or a deadline) closes.
void FrontConnection::endWhenFlushed() {
    // May run several times for one ending: each writable edge comes back here until the queue is
    // empty, and `shut` keeps the write side from being shut twice.
    stage_ = Stage::ending;
    if (!flush(client_)) {
        return;
    }
    if (!client_.shut) {
        shutdown(client_.fd, SHUT_WR);
        client_.shut = true;
    }
    if (client_.ended) {
        closeAll(false);
        return;
    }
    // The client's end may be waiting already with no edge to follow. Reading also clears its
    // unread input, which at close would make the kernel send a reset and could cost the client
    // our last bytes.
    onClientReadable();
}

// The target is loaded once, so the checks and counter_ speak of the same index even if it changes
// meanwhile. A target with an empty key counts as none, and counter_ then stays as it was.
bool FrontConnection::chooseTarget() {
    const std::size_t target = shared_.target.load();
    if (target == noTarget || target >= shared_.keys.size() || shared_.keys[target].empty()) {
        return false;
    }
    counter_ = target;
    return true;
}

void FrontConnection::handleSocks() {
    for (;;) {
        // Each step removes the bytes it used, so what the inbox still holds after `connect` is
        // the client's own early data, which startTunnel passes on.
        auto outcome = socks_.feed(inbox_);
        switch (outcome.step) {
            case Socks5Handshake::Step::needMore:
                flush(client_);
                if (!closed() && inbox_.size() >= kMaxSocksBytes) {
                    closeAll(false);
                }
                return;
            case Socks5Handshake::Step::reply:
                // Sent with what follows it: a client that sent its request
                // along with its greeting hears both answers at once.
                client_.out += outcome.reply;
                inbox_.erase(0, outcome.used);
                continue;
            case Socks5Handshake::Step::refuse:
                refuse(std::move(outcome.reply));
                return;
            case Socks5Handshake::Step::connect:
                inbox_.erase(0, outcome.used);
                requestRead_ = true;
                if (!chooseTarget()) {
                    refuse(Socks5Handshake::answer(Socks5Handshake::generalFailure));
                    return;
                }
                dial(outcome.destination, TrojanRequest::Command::connect, Then::socksTunnel);
                return;
            case Socks5Handshake::Step::associate: {
                inbox_.erase(0, outcome.used);
                requestRead_ = true;
                // The datagram socket must exist before dial, because the answer that dial queues
                // for the client names its address.
                if (!chooseTarget() || !openDatagrams(outcome.destination)) {
                    refuse(Socks5Handshake::answer(Socks5Handshake::generalFailure));
                    return;
                }
                // The datagrams carry their own destinations.
                ProxyAddress any;
                any.host.assign(4, '\0');
                dial(any, TrojanRequest::Command::associate, Then::socksDatagrams);
                return;
            }
        }
    }
}

void FrontConnection::handleHttpHead() {
    const auto end = HttpHead::endOf(inbox_);
    // Without a whole head, too many bytes give 431 and an end in the middle gives 400; otherwise
    // they wait for more. An end with an empty inbox is a client that is done, and readHandshake
    // sees to it.
    if (!end) {
        if (inbox_.size() > HttpProxyRequest::maxHead) {
            refuse(HttpProxyRequest::refusalText(431));
        } else if (client_.ended && !inbox_.empty()) {
            refuse(HttpProxyRequest::refusalText(400));
        }
        return;
    }
    auto request = HttpProxyRequest::parse(std::string_view(inbox_).substr(0, *end));
    if (request.refusal != 0) {
        refuse(HttpProxyRequest::refusalText(request.refusal));
        return;
    }
    // What stays behind the head is tunnel data, the start of the body or the next request;
    // startTunnel or carryRequestBody sorts it out.
    inbox_.erase(0, *end);
    requestRead_ = true;
    if (!chooseTarget()) {
        refuse(HttpProxyRequest::refusalText(503));
        return;
    }
    if (request.tunnel) {
        closeEngine();
        dial(request.destination, TrojanRequest::Command::connect, Then::httpTunnel);
        return;
    }
    requestBody_ = request.body;
    requestOpen_ = !requestBody_.done();
    responseOpen_ = true;
    responseHeadDone_ = false;
    headOnly_ = request.headOnly;
    upgrade_ = request.upgrade;
    clientKeepAlive_ = request.keepAlive;
    closeAfterResponse_ = false;
    // The header sent at the start of a stream fixed its destination and key, so a kept stream
    // serves only the same authority and the same target.
    if (engine_.fd >= 0 &&
        (!engineReusable_ || engineAuthority_ != request.authority || engineCounter_ != counter_)) {
        closeEngine();
    }
    // Counts the head as it is forwarded, not as the client sent it, and leaves out the header
    // that dial puts before it.
    countUp(request.forward.size());
    if (engine_.fd < 0) {
        engineAuthority_ = request.authority;
        engineCounter_ = counter_;
        dial(request.destination, TrojanRequest::Command::connect, Then::httpRequest,
             request.forward);
        // dial can fail at once and refuse the request; its body must then stay unread.
        if (closed() || stage_ == Stage::ending) {
            return;
        }
    } else {
        engine_.out += request.forward;
        stage_ = Stage::http;
    }
    carryRequestBody();
}

void FrontConnection::dial(const ProxyAddress& destination, TrojanRequest::Command command,
                           Then then, std::string_view first) {
    // then_ must be set before connectEngine, whose early answer and failure both depend on it.
    // The header and `first` share one string, so they reach the engine in order and, where they
    // fit, in one write.
    then_ = then;
    std::string head = TrojanRequest::header(shared_.keys[counter_], command, destination);
    head.append(first);
    connectEngine(reinterpret_cast<const sockaddr*>(&shared_.engine), sizeof shared_.engine,
                  std::move(head));
}

// The destination is known beforehand, so nothing is parsed from the client. A direct stream gets
// no header and goes to the destination itself. Without a usable target the client gets a reset,
// as there is no proxy protocol to refuse in.
void FrontConnection::carryRedirected(const SocketAddress& destination, bool direct) {
    requestRead_ = true;
    then_ = Then::redirected;
    if (direct) {
        direct_ = true;
        sockaddr_storage to{};
        const socklen_t length = destination.into(to);
        connectEngine(reinterpret_cast<const sockaddr*>(&to), length, {});
        return;
    }
    if (!chooseTarget()) {
        abort();
        return;
    }
    ProxyAddress target;
    target.type = destination.ipv6 ? ProxyAddress::Type::ipv6 : ProxyAddress::Type::ipv4;
    target.host.assign(reinterpret_cast<const char*>(destination.bytes.data()),
                       destination.ipv6 ? 16 : 4);
    target.port = destination.port;
    dial(target, TrojanRequest::Command::connect, Then::redirected);
}

void FrontConnection::connectEngine(const sockaddr* to, socklen_t length, std::string head) {
    closeEngine();
    const int fd = socket(to->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        dialFailed();
        return;
    }
    engine_.fd = fd;
    noDelay(fd);
    // Switches between the two endpoints, 0 to 1 and back, so that events of the stream just
    // closed are told from those of the new one.
    engineEndpoint_ ^= 1;
    watch(fd, Role::engine, kStreamEvents);
    engine_.out = std::move(head);
    stage_ = Stage::dialing;
    answered_ = false;
    if (connect(fd, to, length) == 0) {
        engineConnected();
        return;
    }
    // answered_ is still false here, so the client can get a proper refusal in its own protocol.
    if (errno != EINPROGRESS) {
        dialFailed();
        return;
    }
    // The engine is on loopback and takes it at once: the client hears
    // its answer while the connection completes, and its first bytes wait
    // for it. Should the engine not take it, the client gets a reset.
    if (then_ != Then::httpRequest) {
        // For a redirected stream this adds nothing, since it expects no answer, yet answered_ is
        // set and a later failure resets it.
        client_.out += successReply();
        answered_ = true;
        flush(client_);
    }
}

std::string FrontConnection::successReply() const {
    switch (then_) {
        case Then::socksTunnel:
            return Socks5Handshake::answer(Socks5Handshake::succeeded);
        case Then::httpTunnel:
            return kTunnelEstablished;
        case Then::socksDatagrams:
            // This answer carries the bound address of the datagram socket, which is where the
            // client is to send its datagrams.
            return Socks5Handshake::answer(Socks5Handshake::succeeded, &datagramsBound_);
        case Then::httpRequest:
        case Then::redirected:
            break;
    }
    return {};
}

void FrontConnection::dialFailed() {
    // After a success answer an error text would look like data from the destination, so only a
    // reset is left.
    if (answered_) {
        abort();
        return;
    }
    switch (then_) {
        case Then::socksTunnel:
        case Then::socksDatagrams:
            refuse(Socks5Handshake::answer(Socks5Handshake::generalFailure));
            return;
        case Then::httpTunnel:
        case Then::httpRequest:
            refuse(HttpProxyRequest::refusalText(502));
            return;
        case Then::redirected:
            abort();
            return;
    }
}

void FrontConnection::engineConnected() {
    int error = 0;
    socklen_t length = sizeof error;
    // A nonblocking connect leaves its outcome in SO_ERROR; 0 means connected.
    if (getsockopt(engine_.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        dialFailed();
        return;
    }
    // Reached when connect completed at once, or for an HTTP request, whose success text is empty
    // because the real answer comes from the destination.
    if (!answered_) {
        client_.out += successReply();
    }
    switch (then_) {
        case Then::socksTunnel:
        case Then::httpTunnel:
        case Then::redirected:
            startTunnel();
            return;
        case Then::socksDatagrams:
            stage_ = Stage::datagrams;
            flush(client_);
            if (!closed() && flush(engine_)) {
                carryDatagramsFromEngine();
            }
            return;
        case Then::httpRequest:
            stage_ = Stage::http;
            if (flush(engine_)) {
                carryRequestBody();
            }
            return;
    }
}

void FrontConnection::startTunnel() {
    stage_ = Stage::tunnel;
    // A 101 answer leads here from the middle of an HTTP exchange, so its state is cleared too.
    requestOpen_ = responseOpen_ = false;
    // Early bytes go behind the header that may still be queued for the engine and ahead of what
    // pump reads.
    if (!inbox_.empty()) {
        countUp(inbox_.size());
        engine_.out += inbox_;
        inbox_.clear();
        inbox_.shrink_to_fit();
    }
    engineInbox_.clear();
    engineInbox_.shrink_to_fit();
    // Both ways are tried by hand, since an edge that came before the stage changed does not come
    // again.
    pump(true);
    if (!closed()) {
        pump(false);
    }
}

// ---- HTTP requests one after another ---------------------------------------

// The request's body from the client to the engine; once the request and
// its answer are both whole, the next request.
void FrontConnection::carryRequestBody() {
    // Runs while dialing too: the body then gathers behind the queued head.
    if (stage_ != Stage::http && stage_ != Stage::dialing) {
        return;
    }
    const auto take = [&](const char* data, std::size_t count) {
        // With 10 bytes of a body left and 25 read, `take` gives 10, and the other 15 go to the
        // inbox as the start of the next request.
        const std::size_t body = requestBody_.take(data, count);
        engine_.out.append(data, body);
        countUp(body);
        inbox_.append(data + body, count - body);  // the next request, sent early
        if (requestBody_.failed()) {
            abort();
            return false;
        }
        requestOpen_ = !requestBody_.done();
        return true;
    };
    if (requestOpen_ && !inbox_.empty()) {
        std::string early;
        // Swapped out first, because the lambda appends to inbox_ while it still reads from these
        // bytes.
        early.swap(inbox_);
        if (!take(early.data(), early.size())) {
            return;
        }
    }
    char* buffer = shared_.buffer.get();
    while (requestOpen_) {
        // Nothing can be sent while dialing, so reading stops once a buffer's worth is queued;
        // after that the queue must be empty before more is read.
        if (stage_ == Stage::dialing ? engine_.out.size() >= shared_.bufferSize : !flush(engine_)) {
            return;  // the engine's writable edge brings us back
        }
        const ssize_t n = recv(client_.fd, buffer, shared_.bufferSize, 0);
        if (n == 0) {
            abort();  // the client left in the middle of its body
            return;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (!wouldBlock()) {
                abort();
            }
            return;
        }
        if (!take(buffer, static_cast<std::size_t>(n))) {
            return;
        }
    }
    if (stage_ == Stage::http) {
        flush(engine_);
        if (!closed() && !responseOpen_) {
            nextRequest();
        }
    }
}

void FrontConnection::carryResponse() {
    // The engine is not read while the client has bytes to take, so a slow client holds the engine
    // back.
    if (!flush(client_)) {
        return;
    }
    char* buffer = shared_.buffer.get();
    while (stage_ == Stage::http && engine_.fd >= 0) {
        const ssize_t n = recv(engine_.fd, buffer, shared_.bufferSize, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (!wouldBlock()) {
                abort();
            }
            return;
        }
        if (n == 0) {
            engine_.ended = true;
            if (!responseOpen_) {
                closeEngine();  // a kept stream ended between answers
                return;
            }
            // A 502 fits only while no part of a final head has come and the engine still runs; a
            // dead engine leads to the reset below.
            if (!responseHeadDone_ && engineInbox_.empty() && engineAlive()) {
                // Nothing came back: the destination could not be reached.
                client_.out += HttpProxyRequest::refusalText(502);
                closeEngine();
                endWhenFlushed();
                return;
            }
            // A body without a length or chunks ends with its stream, so this answer is whole, and
            // the client learns it the same way, from our end.
            if (responseHeadDone_ && responseBody_.kind() == HttpBodyFraming::Kind::untilClose &&
                engineAlive()) {
                responseOpen_ = false;
                closeEngine();
                endWhenFlushed();
                return;
            }
            abort();  // cut short: the client must not take it as whole
            return;
        }
        if (!takeResponseBytes(buffer, static_cast<std::size_t>(n))) {
            return;
        }
        if (!flush(client_)) {
            return;
        }
    }
}

// False when the connection moved on (the answer ended, it failed, or it
// became a tunnel): the caller stops reading the engine.
bool FrontConnection::takeResponseBytes(const char* data, std::size_t count) {
    std::string_view rest(data, count);
    std::string held;  // bytes after an interim answer's head
    while (!rest.empty()) {
        if (!responseOpen_) {
            closeEngine();  // more than the answer: the stream cannot be kept
            return false;
        }
        if (!responseHeadDone_) {
            // A head may come in pieces over several reads, so it gathers here and is parsed only
            // when its end is there.
            engineInbox_.append(rest);
            rest = {};
            const auto end = HttpHead::endOf(engineInbox_);
            if (!end) {
                if (engineInbox_.size() > HttpProxyResponse::maxHead) {
                    abort();
                    return false;
                }
                return true;
            }
            const auto response =
                HttpProxyResponse::parse(std::string_view(engineInbox_).substr(0, *end), headOnly_);
            if (!response.valid || (response.status == 101 && !upgrade_)) {
                client_.out += HttpProxyRequest::refusalText(502);
                closeEngine();
                endWhenFlushed();
                return false;
            }
            // The head is passed on as it came; parsing only tells how the body ends and whether
            // the streams can be kept.
            client_.out.append(engineInbox_, 0, *end);
            countDown(*end);
            // `rest` is only a view, so the bytes after the head move to `held` before
            // engineInbox_ is cleared. It was emptied above, so a second interim head may
            // overwrite `held`.
            held = engineInbox_.substr(*end);
            engineInbox_.clear();
            rest = held;
            if (response.status == 101) {
                // The protocol switched: both ways as they come from now on.
                countDown(held.size());
                client_.out += held;
                startTunnel();
                return false;
            }
            // The real answer follows an interim one, so the head flag stays clear and the loop
            // parses what is left as a new head.
            if (response.interim()) {
                continue;
            }
            responseHeadDone_ = true;
            responseBody_ = response.body;
            engineReusable_ = response.reusable;
            closeAfterResponse_ = !clientKeepAlive_ || response.closes ||
                                  response.body.kind() == HttpBodyFraming::Kind::untilClose;
            if (responseBody_.done()) {
                responseDone();
                if (!rest.empty() && engine_.fd >= 0) {
                    closeEngine();
                }
                return false;
            }
        }
        const std::size_t body = responseBody_.take(rest.data(), rest.size());
        client_.out.append(rest.data(), body);
        countDown(body);
        rest.remove_prefix(body);
        if (responseBody_.failed()) {
            abort();
            return false;
        }
        if (responseBody_.done()) {
            responseDone();
            if (!rest.empty() && engine_.fd >= 0) {
                closeEngine();
            }
            return false;
        }
    }
    return true;
}

void FrontConnection::responseDone() {
    responseOpen_ = false;
    responseHeadDone_ = false;
    // The engine's stream is settled first: nextRequest may reuse engine_ and must not find one
    // that cannot be kept.
    if (!engineReusable_) {
        closeEngine();
    }
    if (requestOpen_) {
        // Answered before its body was all sent: the rest of that body
        // cannot go anywhere, so the client's stream ends with this answer.
        closeAfterResponse_ = true;
    }
    if (closeAfterResponse_) {
        endWhenFlushed();
        return;
    }
    nextRequest();
}

void FrontConnection::nextRequest() {
    // A client that is merely slow does not hold up its next request; only a flush that closed the
    // connection does.
    if (!flush(client_) && closed()) {
        return;
    }
    stage_ = Stage::httpHead;
    // Requests sent early are in the inbox already and bring no new edge, so they are parsed
    // before the socket is read.
    handleHttpHead();
    // No whole head was waiting. The socket is read by hand, as its edge may have come and gone
    // during the last exchange.
    if (!closed() && stage_ == Stage::httpHead) {
        readHandshake();
    }
}

// ---- datagrams ---------------------------------------------------------------

bool FrontConnection::openDatagrams(const ProxyAddress& claimed) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    socklen_t peerLength = sizeof clientPeer_;
    // These checks come before the socket is made, so a refusal here leaves nothing to undo.
    // getpeername also fills in the address that datagrams are later compared with.
    if (getsockname(client_.fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        getpeername(client_.fd, reinterpret_cast<sockaddr*>(&clientPeer_), &peerLength) != 0 ||
        local.sin_family != AF_INET || shared_.descriptors + 1 > shared_.descriptorBudget) {
        return false;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // On the address the client reached: loopback for a local client.
    local.sin_port = 0;
    // Port 0 lets the kernel choose one; getsockname then puts the chosen port into
    // datagramsBound_ for the answer to the client.
    length = sizeof datagramsBound_;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&datagramsBound_), &length) != 0) {
        ::close(fd);
        return false;
    }
    ++shared_.descriptors;
    datagramsFd_ = fd;
    // Only the client's own address; its port when it names one, else the
    // port its first datagram comes from.
    if (claimed.type == ProxyAddress::Type::ipv4 && claimed.port != 0) {
        clientPeer_.sin_port = htons(claimed.port);
        // Connecting a UDP socket sends nothing: it fixes the peer, so the kernel turns away other
        // senders and carryDatagramsFromEngine can send without an address.
        connect(fd, reinterpret_cast<sockaddr*>(&clientPeer_), sizeof clientPeer_);
        clientLocked_ = true;
    }
    // Writable edges are not asked for, because a datagram that does not fit is dropped, not
    // queued.
    watch(fd, Role::datagrams, EPOLLIN | EPOLLET);
    return true;
}

void FrontConnection::onDatagramsFromClient() {
    char* buffer = shared_.buffer.get();
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(datagramsFd_, buffer, shared_.bufferSize, 0,
                                   reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) {
            // ECONNREFUSED reports that an earlier datagram found the client's port shut; the
            // socket still works, so reading goes on.
            if (errno == EINTR || errno == ECONNREFUSED) {
                continue;
            }
            break;
        }
        // Needed even after connect, since datagrams that were queued before it are still
        // delivered.
        if (from.sin_addr.s_addr != clientPeer_.sin_addr.s_addr ||
            (clientLocked_ && from.sin_port != clientPeer_.sin_port)) {
            continue;  // not the associating client
        }
        if (!clientLocked_) {
            clientPeer_.sin_port = from.sin_port;
            connect(datagramsFd_, reinterpret_cast<sockaddr*>(&clientPeer_), sizeof clientPeer_);
            clientLocked_ = true;
        }
        // RSV RSV FRAG, the destination, the payload; fragments are dropped.
        const std::string_view datagram(buffer, static_cast<std::size_t>(n));
        ProxyAddress destination;
        std::size_t used = 0;
        if (datagram.size() < 4 || datagram[0] != 0 || datagram[1] != 0 || datagram[2] != 0 ||
            ProxyAddress::read(datagram.substr(3), destination, used) !=
                ProxyAddress::Read::complete) {
            continue;
        }
        // For an IPv4 destination `used` is 7 (type 1, address 4, port 2), so the payload begins
        // at byte 10.
        const auto payload = datagram.substr(3 + used);
        if (payload.size() > TrojanRequest::maxDatagram ||
            engine_.out.size() - engine_.written > kMaxQueuedDatagrams) {
            // Only this datagram is lost: leaving the loop instead would strand the rest in the
            // socket with no edge to come back for them.
            continue;
        }
        TrojanRequest::appendDatagram(engine_.out, destination, payload);
        countUp(payload.size());
    }
    // Datagrams that come while dialing stay queued behind the header until engineConnected
    // flushes them.
    if (stage_ == Stage::datagrams) {
        flush(engine_);
    }
}

void FrontConnection::carryDatagramsFromEngine() {
    for (;;) {
        const Got got =
            receive(engine_, engineInbox_, std::min(shared_.bufferSize, kMaxQueuedDatagrams));
        if (got == Got::failed) {
            return;
        }
        // One read may hold several datagrams and the start of another: whole ones are sent on,
        // and the unfinished tail stays in engineInbox_ for the next read.
        std::string_view rest(engineInbox_);
        for (;;) {
            ProxyAddress from;
            std::string_view payload;
            std::size_t used = 0;
            const auto read = TrojanRequest::readDatagram(rest, from, payload, used);
            if (read == TrojanRequest::Read::malformed) {
                abort();
                return;
            }
            if (read == TrojanRequest::Read::needMore) {
                break;
            }
            // Until the client's port is known there is nowhere to send, so the datagram is
            // dropped and not counted.
            if (clientLocked_) {
                std::string datagram(3, '\0');
                from.appendTo(datagram);
                datagram += payload;
                countDown(payload.size());
                // A client that cannot take it now loses it, as UDP may.
                send(datagramsFd_, datagram.data(), datagram.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            rest.remove_prefix(used);
        }
        // With 300 bytes held and 260 used, `rest` has 40 left, so the first 260 are erased.
        engineInbox_.erase(0, engineInbox_.size() - rest.size());
        if (got == Got::end) {
            if (engineAlive()) {
                closeAll(false);
            } else {
                abort();
            }
            return;
        }
        if (got == Got::none) {
            return;
        }
    }
}

// ---- closing -------------------------------------------------------------------

void FrontConnection::closeEngine() {
    if (engine_.fd >= 0) {
        ::close(engine_.fd);
    }
    // A fresh Side drops the queue and the flags along with the descriptor. The shared tally is
    // not lowered, since the engine's place is held until closeAll.
    engine_ = Side{};
    engineInbox_.clear();
    engineReusable_ = false;
}

// For streams that must not look complete: the reset tells both peers that what they have may be
// cut short.
void FrontConnection::abort() {
    closeAll(true);
}

void FrontConnection::closeAll(bool reset) {
    // Runs once, which keeps the shared descriptor tally from being lowered twice.
    if (stage_ == Stage::closed) {
        return;
    }
    stage_ = Stage::closed;
    for (Side* side : {&client_, &engine_}) {
        if (side->fd < 0) {
            continue;
        }
        if (reset) {
            // Lingering for 0 seconds makes close drop unsent bytes and send a reset instead of an
            // orderly end.
            const linger immediate{1, 0};
            setsockopt(side->fd, SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
        }
        ::close(side->fd);
        side->fd = -1;
    }
    shared_.descriptors -= 2;
    if (datagramsFd_ >= 0) {
        ::close(datagramsFd_);
        datagramsFd_ = -1;
        --shared_.descriptors;
    }
    // Frees the buffers at once, but not the object: callers still on the stack ask closed() after
    // this returns, so it must not be destroyed beneath them.
    client_ = Side{};
    engine_ = Side{};
    inbox_ = {};
    engineInbox_ = {};
}

}  // namespace velqor::proxycore
