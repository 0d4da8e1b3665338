/*
 * Serves scripted HTTP replies over a loopback server. Tests fill scripts_ under a key of method
 * and path; the server calls replyTo() for a request, which looks up the same key.
 */
#include "support/FakeAccountService.h"

namespace velqor::testing {

namespace {
QByteArray scriptKey(const QByteArray& method, const QByteArray& path) {
    // For example "GET /user". The path must carry no query, since replyTo() strips it before the
    // lookup.
    return method + ' ' + path;
}
}  // namespace

// The callback holds `this`, so the object must stay at its address. scripts_ is declared before
// server_ and therefore outlives it.
FakeAccountService::FakeAccountService(quint16 port)
    : server_([this](const Request& request) { return replyTo(request); }, port) {}

QUrl FakeAccountService::baseAddress() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeAccountService::answer(const QByteArray& method, const QByteArray& path, Reply reply) {
    // Replaces an earlier standing reply and leaves queued ones in place.
    scripts_[scriptKey(method, path)].standing = std::move(reply);
}

void FakeAccountService::answerOnce(const QByteArray& method, const QByteArray& path, Reply reply) {
    scripts_[scriptKey(method, path)].once.push_back(std::move(reply));
}

QList<FakeAccountService::Request> FakeAccountService::requestsTo(const QByteArray& path) const {
    QList<Request> found;
    for (const auto& request : server_.requests) {
        if (pathOf(request.target) == path) {
            found.append(request);
        }
    }
    return found;
}

FakeAccountService::Reply FakeAccountService::json(int status, const QByteArray& body) {
    return Reply{
        status, {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}}, body};
}

QByteArray FakeAccountService::pathOf(const QByteArray& target) {
    const auto query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

FakeAccountService::Reply FakeAccountService::replyTo(const Request& request) {
    const auto it = scripts_.find(scriptKey(request.method, pathOf(request.target)));
    if (it != scripts_.end()) {
        // With a 500 queued by answerOnce() and a standing 200, the first request gets 500 and
        // later ones 200. Without a standing reply, an emptied queue falls through to the 404.
        if (!it->once.empty()) {
            Reply next = std::move(it->once.front());
            it->once.pop_front();
            return next;
        }
        if (it->standing) {
            return *it->standing;
        }
    }
    return json(404, QByteArrayLiteral(R"({"error":"not scripted"})"));
}

}  // namespace velqor::testing
