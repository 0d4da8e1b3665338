#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "HttpRequest.h"

namespace velqor::accountservice {

// What tests make the service do, from a JSON file named on its command line
// and read again for every request (the service runs as a process of its
// own, and a test changes the file between calls). Without the file, or with
// a file that does not read, no hook applies.
//
//   {
//     "record": "<file>",          each request appended as one JSON line:
//                                  method, path, query, headers, body
//     "session": {"status": 503, "body": <JSON, or a text sent as it is>},
//                                  the answer to "/session/start"
//     "sessionVless": true,        "vless" (a share link) in place of "sub_url"
//     "refreshToken": "<token>",   "X-Refresh-Token" on the next answer, once
//                                  per value; it also signs in as the account
//                                  of the request's token
//     "notice": {...}              published in sessions and on "/notice"
//   }
class ServiceHooks {
  public:
    struct SessionAnswer {
        int status = 200;
        QByteArray body;
    };

    struct Current {
        QString recordPath;
        std::optional<SessionAnswer> session;
        bool sessionVless = false;
        QString refreshToken;
        nlohmann::ordered_json notice;  // null: none
    };

    static constexpr qint64 maxFileBytes = 1024 * 1024;

    // `path` empty: no hooks.
    explicit ServiceHooks(QString path);

    Current read() const;
    // Appends `request` to the record file of `current`, when there is one.
    static void record(const Current& current, const HttpRequest& request);
    // The refresh token of `current`, unless it was taken before.
    std::optional<QString> takeRefreshToken(const Current& current);

  private:
    static void readInto(const nlohmann::ordered_json& hooks, Current& current);

    QString path_;
    QString lastRefreshToken_;
};

}  // namespace velqor::accountservice
