#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace velqor {

// The service's test sites and IP-check address, part of the account
// session ("test_sites").
struct TestSites {
    QStringList sites;
    // Empty for none.
    QString ipCheckUrl;
    bool iosReviewMode = false;

    // Never fails: anything but an object is the empty value. "sites" keeps
    // its launchable texts, trimmed, in order; "ipCheckUrl" is kept trimmed
    // when launchable; "iosReviewMode" is true only for the JSON boolean true.
    static TestSites fromJson(const nlohmann::ordered_json& json);

    // Not empty, no ";", an http or https address whose host contains a ".".
    static bool isLaunchableUrl(const QString& text);

    friend bool operator==(const TestSites&, const TestSites&) = default;
};

}  // namespace velqor
