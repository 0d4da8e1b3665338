#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <nlohmann/json.hpp>

namespace velqor::accountservice {

// What the local service hands out: the session of every account and its
// subscription. Servers sit on documentation addresses and every site on a
// reserved example domain, so nothing here reaches a real host.
class SampleContent {
  public:
    // The session answer without "sub_url", "vless" and "notice".
    static nlohmann::ordered_json session();

    // One share link that the core runs, for a session with "vless".
    static QString vlessLink();

    // The subscription body: share-link lines.
    static QByteArray subscriptionBody();
    // Its metadata headers: "profile-title", "subscription-userinfo" (some
    // traffic used, expiring 30 days after `now`) and
    // "profile-update-interval".
    static QList<QPair<QByteArray, QByteArray>> subscriptionHeaders(const QDateTime& now);

    static constexpr auto profileTitle = "Velqor local servers";
};

}  // namespace velqor::accountservice
