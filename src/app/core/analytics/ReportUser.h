#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace velqor {

// The user an event is reported for. Reports name nobody: the user name and
// e-mail are empty and the address is "0.0.0.0" (anonymous()).
struct ReportUser {
    QString username;
    QString email;
    QString ipAddress;

    static ReportUser anonymous() { return {QString(), QString(), QStringLiteral("0.0.0.0")}; }

    // {"username": ..., "email": ..., "ip_address": ...}
    nlohmann::ordered_json toJson() const {
        return {{"username", username.toStdString()},
                {"email", email.toStdString()},
                {"ip_address", ipAddress.toStdString()}};
    }

    friend bool operator==(const ReportUser&, const ReportUser&) = default;
};

}  // namespace velqor
