/*
 * Builds answers and turns them into the bytes to send: error() is a json() answer with one
 * member, and serialized() frames an answer with a status line, the caller's headers and the fixed
 * ones.
 */
#include "HttpResponse.h"

namespace velqor::accountservice {

HttpResponse HttpResponse::json(int status, const nlohmann::ordered_json& body) {
    HttpResponse response;
    response.status = status;
    response.headers.append(
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    response.body = QByteArray::fromStdString(body.dump());
    return response;
}

HttpResponse HttpResponse::error(int status, const QString& text) {
    return json(status, nlohmann::ordered_json{{"error", text.toStdString()}});
}

QByteArray HttpResponse::serialized() const {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    // Names and values go out as they are, so they must hold no line breaks.
    for (const auto& [name, value] : headers) {
        out += name + ": " + value + "\r\n";
    }
    if (status != 204) {  // an answer without content says no length
        // The size is counted in bytes, not characters: the body {"a":1} gives 7, and an "é" in
        // UTF-8 counts as two.
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

QByteArray HttpResponse::reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Content Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        // A status without an entry still gives a well-formed line, such as "HTTP/1.1 418 Status";
        // a new status needs a case here to carry its own phrase.
        default:
            return "Status";
    }
}

}  // namespace velqor::accountservice
