#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

#include "HttpRequestReader.h"
#include "HttpResponse.h"

class QTcpSocket;

namespace velqor::accountservice {

// One accepted connection: reads one request, answers it and closes. A
// request that does not arrive whole within the deadline, or that the reader
// refuses, is answered with its error status. Deletes itself once closed.
class HttpConnection : public QObject {
  public:
    using Handler = std::function<HttpResponse(const HttpRequest& request)>;

    HttpConnection(QTcpSocket* socket, const Handler& handler, HttpRequestReader::Limits limits,
                   std::chrono::milliseconds deadline, QObject* parent = nullptr);

  private:
    void read();
    HttpResponse handled() const;
    void answer(const HttpResponse& response);

    QTcpSocket* socket_;
    const Handler& handler_;
    HttpRequestReader reader_;
    QTimer deadline_;
    bool answered_ = false;
};

}  // namespace velqor::accountservice
