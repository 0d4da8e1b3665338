/*
 * Decodes the answer that starts a session into a SessionState, field by field. The helpers report
 * a failure as a text and success as an empty optional, and fromJson passes the first failure on
 * instead of a half-read session. Fields differ in strictness: a wrong type under some keys fails
 * the whole answer, while under the two blocked lists it is ignored.
 */
#include "features/account/model/SessionState.h"

#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

// Folds absent and null into one null pointer. The pointer leads into `object`, so it is valid
// only while that object lives unchanged.
const Json* sessionMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

QString typeFailure(const char* key, const Json& value, const char* expected) {
    return QStringLiteral("session [%1] is of type [%2], not %3")
        .arg(QLatin1String(key), platform::BoundedJson::typeName(value), QLatin1String(expected));
}

// Reads the text under `key` into `target`; absent or null gives none. The
// failure text when it is something else.
std::optional<QString> readSessionText(const Json& object, const char* key,
                                       std::optional<QString>& target) {
    const auto* value = sessionMember(object, key);
    if (!value) {
        target.reset();
        return std::nullopt;
    }
    // Must come before get_ref, which throws when the value is not a string.
    if (!value->is_string()) {
        return typeFailure(key, *value, "a text");
    }
    target = QString::fromStdString(value->get_ref<const std::string&>());
    return std::nullopt;
}

// Reads the object under `key` with `reader` into `target`; absent or null
// leaves `target` as it is. The failure text when it is no object or the
// reader refuses it.
template <class Reader, class Target>
std::optional<QString> readSessionObject(const Json& object, const char* key, Reader reader,
                                         Target& target) {
    const auto* value = sessionMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_object()) {
        return typeFailure(key, *value, "an object");
    }
    // The type check above comes first, so `reader` is only ever given an object; its own error
    // text is passed on unchanged.
    auto read = reader(*value);
    if (!read) {
        return read.error();
    }
    target = std::move(*read);
    return std::nullopt;
}

// The text elements of `list`, trimmed and lower-cased, empty ones dropped.
QStringList domainList(const Json& list) {
    QStringList result;
    for (const auto& element : list) {
        // An element that is not a text is skipped and does not fail the list: ["A.com ", 5, " "]
        // gives just "a.com".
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
    // find() on a value that is not an object reports "not found", so without this check a list
    // would decode as a session with nothing in it.
    if (!json.is_object()) {
        return tl::unexpected(QStringLiteral("session answer is of type [%1], not an object")
                                  .arg(platform::BoundedJson::typeName(json)));
    }
    SessionState session;
    // The braced list runs all four reads, in the order written, before the loop looks at any
    // result. A failure therefore does not stop the later reads, and the first one in this order
    // is reported.
    for (const auto& failure :
         {readSessionText(json, "vless", session.vless),
          readSessionText(json, "sub_url", session.subUrl),
          readSessionObject(json, "config", &AppConfig::fromJson, session.config),
          readSessionObject(json, "notice", &AppNotice::fromJson, session.notice)}) {
        if (failure) {
            return tl::unexpected(*failure);
        }
    }

    if (const auto* smart = sessionMember(json, "smart_proxy_domains")) {
        // Absent or null keeps the field's default, but any other type than a list fails the whole
        // answer, unlike the two lists below.
        if (!smart->is_array()) {
            return tl::unexpected(typeFailure("smart_proxy_domains", *smart, "a list"));
        }
        session.smartProxyDomains = domainList(*smart);
    }
    // A value that is not a list is passed over here and the default stays, so a malformed block
    // list does not cost the user the session.
    if (const auto* blocked = sessionMember(json, "blocked_domains");
        blocked && blocked->is_array()) {
        session.blockedDomains = domainList(*blocked);
    }
    // Platform names get the same trimming and lower-casing as domains, so compare them in lower
    // case.
    if (const auto* platforms = sessionMember(json, "blocked_platforms");
        platforms && platforms->is_array()) {
        session.blockedPlatforms = domainList(*platforms);
    }

    const auto testSites = json.find("test_sites");
    // A missing key is handed over as a JSON null, which leaves the choice of what to use then to
    // TestSites.
    session.testSites = TestSites::fromJson(testSites == json.end() ? Json() : *testSites);
    return session;
}

}  // namespace velqor
