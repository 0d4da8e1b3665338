#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUrl>
#include <deque>
#include <optional>

#include "support/LoopbackHttpServer.h"

namespace velqor::testing {

// The account service for tests, on 127.0.0.1 at a free port (or a given
// one), kept bound while it lives. Each method and path (the query aside)
// gets its scripted answer: a status, headers and a body, optionally after a
// delay, or a reset connection, or no answer at all. A request nobody
// scripted gets 404 {"error":"not scripted"}. Every request is recorded as
// received: method, target, headers and body.
//
//   FakeAccountService service;
//   service.answer("POST", "/session/start", FakeAccountService::json(200,
//   R"({"sub_url":"..."})")); WorkerApi api(tokens, service.baseAddress());
class FakeAccountService {
  public:
    using Reply = LoopbackHttpServer::Reply;
    using Request = LoopbackHttpServer::Request;

    explicit FakeAccountService(quint16 port = 0);

    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.port(); }
    // "http://127.0.0.1:<port>".
    QUrl baseAddress() const;

    // The answer to `method` `path` from now on.
    void answer(const QByteArray& method, const QByteArray& path, Reply reply);
    // One answer, used before the standing one; several are used in the
    // order given.
    void answerOnce(const QByteArray& method, const QByteArray& path, Reply reply);

    // Every request, in the order received.
    const QList<Request>& requests() const { return server_.requests; }
    // The requests to `path` (the query aside).
    QList<Request> requestsTo(const QByteArray& path) const;
    // Connections accepted, with or without a request.
    int connections() const { return server_.connections; }

    // `body` with "Content-Type: application/json" and `status`.
    static Reply json(int status, const QByteArray& body);
    // A reset connection; and no answer at all.
    static Reply reset() { return Reply::closeConnection(); }
    static Reply silence() { return Reply::hang(); }

    // The path of a request target, without its query.
    static QByteArray pathOf(const QByteArray& target);

  private:
    struct Script {
        std::deque<Reply> once;
        std::optional<Reply> standing;
    };

    Reply replyTo(const Request& request);

    QHash<QByteArray, Script> scripts_;
    LoopbackHttpServer server_;
};

}  // namespace velqor::testing
