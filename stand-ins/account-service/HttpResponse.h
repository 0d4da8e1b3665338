#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <nlohmann/json.hpp>

namespace velqor::accountservice {

// One answer. Every answer closes its connection and is never cached.
struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // `body` as compact JSON.
    static HttpResponse json(int status, const nlohmann::ordered_json& body);
    // {"error": `text`}.
    static HttpResponse error(int status, const QString& text);

    HttpResponse& withHeader(QByteArray name, QByteArray value) {
        headers.append({std::move(name), std::move(value)});
        return *this;
    }

    // The status line, the headers with "Content-Length" (but for 204), "Connection:
    // close" and "Cache-Control: no-store", and the body.
    QByteArray serialized() const;

    static QByteArray reasonPhrase(int status);
};

}  // namespace velqor::accountservice
