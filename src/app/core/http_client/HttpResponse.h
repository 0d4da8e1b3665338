#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace velqor {

// What a server answered: the status, the headers and the body (empty for a
// download, whose body went to the file). `url` is the address that answered
// after redirects, without user information.
struct HttpResponse {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QUrl url;
    // The status line's reason phrase ("Internal Server Error"); may be empty.
    QByteArray reasonPhrase;

    // The value of the first header named `name` (any case), empty when absent.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};

}  // namespace velqor
