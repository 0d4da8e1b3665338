#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <chrono>

#include "HttpConnection.h"

namespace velqor::accountservice {

// A small HTTP/1.1 server: one request per connection, each read within the
// reader's limits and answered by the handler.
class HttpServer : public QObject {
  public:
    using Handler = HttpConnection::Handler;

    explicit HttpServer(Handler handler, HttpRequestReader::Limits limits = {},
                        std::chrono::milliseconds deadline = std::chrono::seconds(10),
                        QObject* parent = nullptr);

    // Port 0: one the system picks. False with `error` set when the address
    // cannot be taken.
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const { return server_.serverPort(); }

  private:
    void accept();

    Handler handler_;
    HttpRequestReader::Limits limits_;
    std::chrono::milliseconds deadline_;
    QTcpServer server_;
};

}  // namespace velqor::accountservice
