#include "features/account/model/SessionState.h"

#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

const Json* sessionMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

QString typeFailure(const char* key, const Json& value, const char* expected) {
    return QStringLiteral("session [%1] is of type [%2], not %3")
        .arg(QLatin1String(key), platform::BoundedJson::typeName(value), QLatin1String(expected));
}

tl::expected<std::optional<QString>, QString> optionalSessionText(const Json& object,
                                                                  const char* key) {
    const auto* value = sessionMember(object, key);
    if (!value) {
        return std::optional<QString>{};
    }
    if (!value->is_string()) {
        return tl::unexpected(typeFailure(key, *value, "a text"));
    }
    return std::optional<QString>{QString::fromStdString(value->get_ref<const std::string&>())};
}

// The text elements of `list`, trimmed and lower-cased, empty ones dropped.
QStringList domainList(const Json& list) {
    QStringList result;
    for (const auto& element : list) {
        if (!element.is_string()) {
            continue;
        }
        auto domain =
            QString::fromStdString(element.get_ref<const std::string&>()).trimmed().toLower();
        if (!domain.isEmpty()) {
            result.append(std::move(domain));
        }
    }
    return result;
}

}  // namespace

tl::expected<SessionState, QString> SessionState::fromJson(const Json& json) {
    if (!json.is_object()) {
        return tl::unexpected(QStringLiteral("session answer is of type [%1], not an object")
                                  .arg(platform::BoundedJson::typeName(json)));
    }
    SessionState session;

    auto vless = optionalSessionText(json, "vless");
    if (!vless) {
        return tl::unexpected(vless.error());
    }
    session.vless = std::move(*vless);
    auto subUrl = optionalSessionText(json, "sub_url");
    if (!subUrl) {
        return tl::unexpected(subUrl.error());
    }
    session.subUrl = std::move(*subUrl);

    if (const auto* config = sessionMember(json, "config")) {
        if (!config->is_object()) {
            return tl::unexpected(typeFailure("config", *config, "an object"));
        }
        auto read = AppConfig::fromJson(*config);
        if (!read) {
            return tl::unexpected(read.error());
        }
        session.config = *read;
    }

    if (const auto* notice = sessionMember(json, "notice")) {
        if (!notice->is_object()) {
            return tl::unexpected(typeFailure("notice", *notice, "an object"));
        }
        auto read = AppNotice::fromJson(*notice);
        if (!read) {
            return tl::unexpected(read.error());
        }
        session.notice = std::move(*read);
    }

    if (const auto* smart = sessionMember(json, "smart_proxy_domains")) {
        if (!smart->is_array()) {
            return tl::unexpected(typeFailure("smart_proxy_domains", *smart, "a list"));
        }
        session.smartProxyDomains = domainList(*smart);
    }
    if (const auto* blocked = sessionMember(json, "blocked_domains");
        blocked && blocked->is_array()) {
        session.blockedDomains = domainList(*blocked);
    }
    if (const auto* platforms = sessionMember(json, "blocked_platforms");
        platforms && platforms->is_array()) {
        session.blockedPlatforms = domainList(*platforms);
    }

    const auto testSites = json.find("test_sites");
    session.testSites = TestSites::fromJson(testSites == json.end() ? Json() : *testSites);
    return session;
}

}  // namespace velqor
