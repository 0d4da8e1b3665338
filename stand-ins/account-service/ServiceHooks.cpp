/*
 * Turns a JSON file into per-request instructions for the service, and logs requests when one of
 * them says so. A request's hooks travel as one Current value: read() builds it, and record() and
 * takeRefreshToken() take it, so they agree even if the file changes meanwhile. The only state
 * carried between requests is the refresh token handed out last.
 */
#include "ServiceHooks.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/json/BoundedJson.h"

namespace velqor::accountservice {

ServiceHooks::ServiceHooks(QString path) : path_(std::move(path)) {}

ServiceHooks::Current ServiceHooks::read() const {
    Current current;
    if (path_.isEmpty()) {
        return current;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return current;
    }
    // At most maxFileBytes are read. A longer file is cut there, and what is left is parsed as it
    // stands.
    const auto parsed = platform::BoundedJson::parseOrdered(file.read(maxFileBytes).toStdString());
    if (!parsed || !parsed->is_object()) {
        std::fprintf(stderr,
                     "velqor-account-service: the hooks file does not read as a JSON object\n");
        return current;
    }
    // readInto fills `current` step by step and throws on an unusable value, so the catch returns
    // a fresh Current: a bad "status" also drops a "record" already read.
    try {
        readInto(*parsed, current);
    } catch (const std::exception&) {
        std::fprintf(stderr, "velqor-account-service: a hook in the hooks file is not usable\n");
        return Current{};
    }
    return current;
}

void ServiceHooks::readInto(const nlohmann::ordered_json& hooks, Current& current) {
    if (const auto it = hooks.find("record"); it != hooks.end() && it->is_string()) {
        current.recordPath = QString::fromStdString(it->get<std::string>());
    }
    if (const auto it = hooks.find("session"); it != hooks.end() && it->is_object()) {
        SessionAnswer answer;
        // A missing status means 200, but one that is not a number makes value() throw, which
        // read() turns into no hooks.
        answer.status = it->value("status", 200);
        if (answer.status < 200 || answer.status > 599) {
            throw std::invalid_argument("status out of range");
        }
        // A text body is sent without JSON quotes; anything else is serialised. "busy" goes out as
        // the four letters, {"a": 1} as {"a":1}.
        if (const auto body = it->find("body"); body != it->end()) {
            answer.body = QByteArray::fromStdString(body->is_string() ? body->get<std::string>()
                                                                      : body->dump());
        }
        current.session = answer;
    }
    current.sessionVless = hooks.value("sessionVless", false);
    if (const auto it = hooks.find("refreshToken"); it != hooks.end() && it->is_string()) {
        current.refreshToken = QString::fromStdString(it->get<std::string>());
        // It goes out as a header value: nothing that could end the line.
        if (std::any_of(current.refreshToken.begin(), current.refreshToken.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; })) {
            throw std::invalid_argument("refreshToken holds a control character");
        }
    }
    if (const auto it = hooks.find("notice"); it != hooks.end()) {
        current.notice = *it;
    }
}

void ServiceHooks::record(const Current& current, const HttpRequest& request) {
    if (current.recordPath.isEmpty()) {
        return;
    }
    nlohmann::ordered_json headers = nlohmann::ordered_json::array();
    for (const auto& [name, value] : request.headers) {
        // Header bytes are opaque; Latin-1 keeps every one as one character.
        headers.push_back(
            {QString::fromLatin1(name).toStdString(), QString::fromLatin1(value).toStdString()});
    }
    const nlohmann::ordered_json line{
        {"method", request.method.toStdString()},
        {"path", request.path.toStdString()},
        {"query", request.query.toStdString()},
        {"headers", headers},
        {"body", QString::fromUtf8(request.body).toStdString()},
    };
    // The record holds tokens and codes: only its owner may read it.
    const int fd = ::open(QFile::encodeName(current.recordPath).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    // dump() without an indent escapes line breaks inside values, so one request stays one line.
    const std::string text = line.dump() + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

std::optional<QString> ServiceHooks::takeRefreshToken(const Current& current) {
    // Only the latest token is remembered, so a repeated value is held back until another one has
    // been taken in between.
    if (current.refreshToken.isEmpty() || current.refreshToken == lastRefreshToken_) {
        return std::nullopt;
    }
    lastRefreshToken_ = current.refreshToken;
    return current.refreshToken;
}

}  // namespace velqor::accountservice
