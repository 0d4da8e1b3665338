#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace velqor::accountservice {

// One HTTP/1.1 request as the reader took it in.
struct HttpRequest {
    QByteArray method;
    // As sent: "/path?query".
    QByteArray target;
    // The target before "?", and what follows it (still percent-encoded).
    QByteArray path;
    QByteArray query;
    // In the order received, names as sent.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The values of the headers named `name` (any case), in order.
    QList<QByteArray> headerValues(const QByteArray& name) const {
        QList<QByteArray> values;
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                values.append(value);
            }
        }
        return values;
    }
};

}  // namespace velqor::accountservice
